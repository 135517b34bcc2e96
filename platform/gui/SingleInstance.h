#pragma once
// One running program per user and support folder. The first start locks a
// file for its whole life and listens on a local socket beside it; a later
// start connects, hands over the files it was given (perhaps none) and the
// launcher's id, waits for the running program to say it took them, and
// ends. Both live in a folder only the user can enter, checked before every
// use, and each side checks that the other runs as the same user: nobody
// else can take a start's files or answer in the running program's place.
// The lock is held by the process itself (the system lets it go when the
// process ends), so a lock left by a killed program, or any content in the
// lock file, is simply taken over. A start that finds the lock held but
// nobody listening yet (the first is still starting, or is ending) waits and
// tries again, so two starts never both become the running program.
// What is not the user's own (the folder, the lock, what sits at the
// socket's name, the listener) never makes a start wait or fail: the start
// becomes a program of its own, alone, and says what it found.
// GUI thread only: claim() blocks that thread while it waits for the other
// start (start-up, before the event loop runs); requests arrive through the
// event loop.

#include <sys/types.h>

#include <QLocalServer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FolderItem.h"

namespace platform {

class SingleInstance {
  public:
    enum class Claim {
        Running,     // this process is the running program now
        HandedOver,  // the running program took the files
        Alone,       // something not ours is in the way: this process runs
                     // without taking later starts' files; failure() says what
        Failed,      // the running program does not answer: failure() says so
    };

    // What one start hands to the running program.
    struct Request {
        std::vector<std::string> files{};  // absolute paths, in the order given
        std::string launchId{};            // the launcher's startup id or token, or empty
        bool operator==(const Request&) const = default;
    };
    // The most files one request carries, and the longest launch id.
    static constexpr std::size_t kMostFiles = 1000;
    static constexpr std::size_t kLongestLaunchId = 1024;

    // name: the socket's file (an absolute path) in a folder of the user's
    // own; the lock is name + ".lock".
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running program, or hands the request (at most kMostFiles
    // files) to it; gives up after patience.
    Claim claim(const Request& request,
                std::chrono::milliseconds patience = std::chrono::seconds(60));
    const std::string& failure() const { return failure_; }

    // While Running: called once for every later start, with its request.
    std::function<void(Request)> onRequest;

    // The user id of the process at the other end of a connected local
    // socket (its descriptor); nothing when the system does not say, which
    // counts as a stranger. Tests put a stranger here.
    std::function<std::optional<uid_t>(int descriptor)> peerUser;
    // A connection that does not finish its request in this time is dropped.
    std::chrono::milliseconds requestLimit{10000};

    // The socket of the current user for a support folder: in
    // $XDG_RUNTIME_DIR when that is a private folder of the user's, else in
    // a folder of our own in the temporary folder; named from the folder's
    // path, so two support folders are two programs. *note (when given)
    // says why $XDG_RUNTIME_DIR was passed over, if it was.
    static std::string NameFor(const FolderItem& supportFolder, std::string* note = nullptr);

    // Empty when folder is a folder (not a link) of this user's that nobody
    // else may enter (mode 0700); else what it is instead.
    static std::string PrivateFolderProblem(const std::string& folder);

  private:
    enum class Handing { Taken, NobodyListens, Broken, Stranger };
    enum class Locking { Taken, Held, NotOurs };
    bool usePrivateFolder();
    Handing handOver(const Request& request, std::chrono::milliseconds wait);
    Locking lock();
    void unlock();
    bool clearName();
    bool listen();
    void accept();
    bool isOurs(std::optional<uid_t> user) const;

    std::string name_;
    uid_t user_;
    int lockFile_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::string failure_;
};

}  // namespace platform
