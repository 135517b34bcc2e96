#pragma once
// A one-connection HTTP server on 127.0.0.1 that answers with a 200 header
// and then an endless chunked body as fast as the client takes it, on a
// thread of its own so that it keeps sending while the GUI thread is busy.
// It stops when the client closes the connection, after kMostBytes, or after
// kMostSeconds; the test thread reads what it sent.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

class EndlessChunkServer {
  public:
    static constexpr std::int64_t kMostBytes = std::int64_t{512} << 20;
    static constexpr int kMostSeconds = 60;

    EndlessChunkServer();
    ~EndlessChunkServer();
    EndlessChunkServer(const EndlessChunkServer&) = delete;
    EndlessChunkServer& operator=(const EndlessChunkServer&) = delete;

    // "http://127.0.0.1:PORT".
    std::string Site() const;
    // The reply waits for this: a request and the limits its sender sets
    // right after making it leave together, as they do over any real network,
    // where the first byte of a reply is a round trip away.
    void Release() { released_ = true; }
    // Body bytes handed to the connection so far.
    std::int64_t BytesSent() const { return sent_.load(); }
    // The server has stopped sending (the client closed, or a bound was met).
    bool Done() const { return done_.load(); }
    bool ClosedByClient() const { return closedByClient_.load(); }

  private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<std::int64_t> sent_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> closedByClient_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace testsupport
