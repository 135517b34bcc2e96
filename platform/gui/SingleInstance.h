#pragma once
// One running program per user and support folder. The first start takes a
// lock file for its whole life and listens on a local socket beside it; a
// later start connects, hands over the files it was given (perhaps none),
// waits for the running program to say it took them, and ends. A lock left
// by a killed program (its process is gone) and its socket are taken over.
// A start that finds the lock held but nobody listening yet (the first is
// still starting, or is ending) waits and tries again, so two starts never
// both become the running program.
// GUI thread only: claim() blocks that thread while it waits for the other
// start (start-up, before the event loop runs); requests arrive through the
// event loop.

#include <QLocalServer>
#include <QLockFile>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderItem.h"

namespace platform {

class SingleInstance {
  public:
    enum class Claim {
        Running,     // this process is the running program now
        HandedOver,  // the running program took the files
        Failed,      // neither: failure() says why
    };

    // name: the socket's file (an absolute path); the lock is name + ".lock".
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running program, or hands files (absolute paths) to it;
    // gives up after patience.
    Claim claim(const std::vector<std::string>& files,
                std::chrono::milliseconds patience = std::chrono::seconds(60));
    const std::string& failure() const { return failure_; }

    // While Running: called once for every later start, with its files in
    // the order given (empty when it was given none).
    std::function<void(std::vector<std::string>)> onRequest;

    // The socket of the current user for a support folder: in
    // $XDG_RUNTIME_DIR (else the temporary folder), named from the user's id
    // and the folder's path, so two support folders are two programs.
    static std::string NameFor(const FolderItem& supportFolder);

  private:
    enum class Handing { Taken, NobodyListens, Broken };
    Handing handOver(const std::vector<std::string>& files, std::chrono::milliseconds wait);
    bool listen();
    void accept();

    std::string name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::string failure_;
};

}  // namespace platform
