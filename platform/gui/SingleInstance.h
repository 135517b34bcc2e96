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
// tries again, so two starts never both become the running program; but
// never for long: a running program that does not answer within a few
// seconds leaves the start to run alone, as what is not the user's own (the
// folder, the lock, what sits at the socket's name, the listener) does at
// once. Such a start becomes a program of its own and says what it found.
// The running program listens on a thread of its own, so that it answers
// while its window is busy or still starting, and it keeps listening however
// many connect: it holds at most a bound of connections (a new one beyond it
// drops the one silent longest), an accept that fails for want of a
// descriptor drops that one too (or waits a moment), and a listener that
// breaks is made anew.
// claim() and the requests (onRequest): the thread that claimed, the GUI
// thread in the program; claim() blocks it while it waits for the other
// start (start-up, before the event loop runs), and requests arrive through
// its event loop.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FolderItem.h"

class QObject;

namespace platform {

class SingleInstance {
  public:
    enum class Claim {
        Running,     // this process is the running program now
        HandedOver,  // the running program took the files
        Alone,       // something not ours is in the way: this process runs
                     // without taking later starts' files; failure() says what
        Failed,      // the running program does not answer: failure() says
                     // so; this process runs without taking later starts' files
    };

    // What one start hands to the running program.
    struct Request {
        std::vector<std::string> files{};  // absolute paths, in the order given
        std::size_t leftOut = 0;           // files given after those, not carried
        std::string launchId{};            // the launcher's startup id or token, or empty
        bool operator==(const Request&) const = default;
    };
    // The most files one request carries, and the longest launch id.
    static constexpr std::size_t kMostFiles = 1000;
    static constexpr std::size_t kLongestLaunchId = 1024;
    // How long a start waits for a running program that does not answer.
    static constexpr std::chrono::milliseconds kPatience{5000};

    // How each side treats the other, fixed when the object is made.
    struct Settings {
        // The user id of the process at the other end of a connected local
        // socket (its descriptor); nothing when the system does not say,
        // which counts as a stranger. Empty: the system's answer. Tests put
        // a stranger here. The running program calls it on its listening
        // thread.
        std::function<std::optional<uid_t>(int descriptor)> peerUser{};
        // A connection that does not finish its request in this time is
        // dropped.
        std::chrono::milliseconds requestLimit{10000};
        // The most connections held at once: a new one beyond it drops the
        // one silent longest.
        std::size_t mostConnections = 32;
    };

    // name: the socket's file (an absolute path) in a folder of the user's
    // own; the lock is name + ".lock".
    explicit SingleInstance(std::string name);
    SingleInstance(std::string name, Settings settings);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running program, or hands the request to it (at most
    // kMostFiles files; those beyond count as left out); gives up after
    // patience.
    Claim claim(const Request& request, std::chrono::milliseconds patience = kPatience);
    const std::string& failure() const { return failure_; }

    // While Running: called once for every later start, with its request, on
    // the thread that claimed.
    std::function<void(Request)> onRequest;

    // The running program ends: it takes no later start from now on (a
    // start that connects meanwhile finds nobody listening and waits for
    // the lock), and gives the requests it took whose onRequest has not run
    // yet, in the order they came; theirs never runs. The thread that claimed.
    std::vector<Request> stopListening();
    // Lets the lock go, so that a later start becomes the running program
    // (this one writes nothing more of the user's).
    void releaseLock();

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
    class Listener;
    enum class Handing { Taken, NobodyListens, Broken, Stranger };
    enum class Locking { Taken, Held, NotOurs };
    bool usePrivateFolder();
    Handing handOver(const Request& request, std::chrono::milliseconds wait);
    Locking lock();
    void unlock();
    bool clearName();
    bool listen();
    bool isOurs(std::optional<uid_t> user) const;

    std::string name_;
    uid_t user_;
    Settings settings_;
    int lockFile_ = -1;
    std::unique_ptr<QObject> requests_;  // on the claiming thread: where requests arrive
    // The requests taken and on their way to onRequest, in order: the
    // listener adds, the claiming thread takes.
    struct Taken;
    std::shared_ptr<Taken> taken_;
    std::unique_ptr<Listener> listener_;
    std::string failure_;
};

}  // namespace platform
