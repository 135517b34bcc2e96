#pragma once
// A small HTTP server on 127.0.0.1 for tests of the update check: it answers
// every request the way it was told, on the GUI thread's event loop (run it
// with ProcessEventsUntil).

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

namespace testsupport {

class LocalHttpServer {
  public:
    enum class Mode {
        Reply,    // writes the raw reply and closes the connection
        Stall,    // reads the request and never answers
        Drip,     // a 200 header and body, one byte every 200 ms
        Endless,  // a 200 header without a length, then body bytes without end
    };

    LocalHttpServer();
    ~LocalHttpServer();

    // A whole reply: status line, headers and body.
    void Reply(const std::string& raw);
    // A reply of status with a Content-Length header and the body.
    void Reply(int status, const std::string& body, const std::string& extraHeaders = "");
    void SetMode(Mode mode) { mode_ = mode; }

    // "http://127.0.0.1:PORT".
    std::string Site() const;
    int Requests() const { return requests_; }
    const std::string& LastPath() const { return lastPath_; }
    // Connections the client has closed.
    int ClosedByClient() const { return closedByClient_; }

  private:
    void answer(QTcpSocket& socket);

    QTcpServer server_;
    Mode mode_ = Mode::Reply;
    QByteArray reply_;
    int requests_ = 0;
    int closedByClient_ = 0;
    std::string lastPath_;
    std::vector<std::unique_ptr<QTimer>> feeders_;
};

// An address on 127.0.0.1 where nothing listens.
std::string RefusingSite();

}  // namespace testsupport
