/*
 * Binds a listener to the loopback address with a zero port so the system picks a free one, reads
 * that port back, and starts serve on its own thread; the destructor raises stop_ and joins before
 * closing the listener. serve accepts one connection, reads the request, waits for Release, then
 * writes the header and the same chunk again and again, adding to sent_ after each full chunk.
 * Each wait polls in kPollMs steps, so stop_ and the kMostSeconds deadline are seen within about
 * that long.
 */
#include "tests/support/EndlessChunkServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

constexpr int kPollMs = 50;
// 64 KiB is 0x10000, so each chunk's size line reads "10000\r\n".
constexpr std::size_t kChunkBytes = 64 * 1024;

// Sends all of data unless the peer goes or the server is told to stop.
bool sendAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop,
             std::chrono::steady_clock::time_point end) {
    while (size > 0) {
        if (stop.load() || std::chrono::steady_clock::now() > end) return false;
        pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
        // A poll timeout only loops back, so stop and the deadline are checked again before trying
        // to send.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; a
        // partial send advances data and retries the rest.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Zero bytes or any other error means the peer is gone.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

EndlessChunkServer::EndlessChunkServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Backlog 1 is enough, since serve accepts only one connection.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

EndlessChunkServer::~EndlessChunkServer() {
    stop_ = true;
    // Joining first keeps serve from using listener_ after it is closed.
    thread_.join();
    ::close(listener_);
}

std::string EndlessChunkServer::Site() const { return "http://127.0.0.1:" + std::to_string(port_); }

void EndlessChunkServer::serve() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kMostSeconds);
    int fd = -1;
    while (fd < 0 && !stop_.load() && std::chrono::steady_clock::now() < end) {
        pollfd p{.fd = listener_, .events = POLLIN, .revents = 0};
        if (::poll(&p, 1, kPollMs) > 0) fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    // With no connection before stop or the deadline, only done_ is set.
    if (fd >= 0) {
        // The request is read up to its blank line; what it asks is not looked at.
        std::string request;
        char buffer[4096];
        // The whole request so far is searched, so a blank line split across two recv calls is
        // still found.
        while (request.find("\r\n\r\n") == std::string::npos && !stop_.load() &&
               std::chrono::steady_clock::now() < end) {
            pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        while (!released_.load() && !stop_.load() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string header = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        char size[32];
        // sizeLength is 7 here: "10000\r\n".
        const int sizeLength = std::snprintf(size, sizeof size, "%zx\r\n", kChunkBytes);
        std::vector<char> chunk(size, size + sizeLength);
        chunk.insert(chunk.end(), {'1', '.', '3', '\n'});
        // The payload is exactly kChunkBytes: "1.3\n" followed by 'x' fill, then the CRLF that
        // ends the chunk, 65545 bytes in all.
        chunk.resize(static_cast<std::size_t>(sizeLength) + kChunkBytes, 'x');
        chunk.insert(chunk.end(), {'\r', '\n'});
        bool open = sendAll(fd, header.data(), header.size(), stop_, end);
        // 512 MiB is a whole number of chunks, so the loop stops after 8192 chunks.
        while (open && sent_.load() < kMostBytes) {
            open = sendAll(fd, chunk.data(), chunk.size(), stop_, end);
            if (open) sent_ += static_cast<std::int64_t>(kChunkBytes);
        }
        // A failed send counts as the client closing only when neither stop nor the deadline
        // caused it; hitting kMostBytes leaves this false.
        closedByClient_ = !open && !stop_.load() && std::chrono::steady_clock::now() < end;
        ::close(fd);
    }
    done_ = true;
}

}  // namespace testsupport
