/*
 * Runs a loopback HTTP listener on a free port and answers each request according to the mode
 * chosen beforehand. Each accepted socket collects bytes until the blank line that ends the
 * headers, counts the request, keeps its path and hands the socket to answer. answer then writes a
 * canned reply, says nothing, or starts a timer that feeds a body slowly or without end. Those
 * timers live in feeders_ until the server is destroyed, and everything runs on the Qt event loop,
 * so tests must pump events.
 */
#include "tests/support/LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <stdexcept>

#include "tests/support/QtTestApp.h"

namespace testsupport {

LocalHttpServer::LocalHttpServer() {
    ensureQtApp();
    // Port 0 lets the system pick a free port; Site reads it back.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("test server cannot listen");
    // One signal may announce several connections, so the loop drains them all.
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                // Once the header block is complete the request has been answered, so later bytes
                // such as a body never trigger a second answer.
                if (request->contains("\r\n\r\n")) return;  // already answered
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n")) return;
                ++requests_;
                // "GET /latest HTTP/1.1" splits into three words, and the second is the path; a
                // request line without a space leaves the path empty.
                QList<QByteArray> words = request->left(request->indexOf('\r')).split(' ');
                lastPath_ = words.size() > 1 ? words[1].toStdString() : "";
                answer(*socket);
            });
            // deleteLater waits for the event loop, because the socket is still emitting this
            // signal.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++closedByClient_;
                socket->deleteLater();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() {
    // The timers go first, so none of their feeding lambdas runs while the server closes.
    feeders_.clear();
    server_.close();
}

void LocalHttpServer::Reply(const std::string& raw) {
    // A Reply call always switches back to Reply mode, undoing an earlier SetMode.
    mode_ = Mode::Reply;
    reply_ = QByteArray::fromStdString(raw);
}

void LocalHttpServer::Reply(int status, const std::string& body, const std::string& extra) {
    // Reply(404, "no") gives "HTTP/1.1 404 Status\r\nContent-Length: 2\r\nConnection:
    // close\r\n\r\nno"; each extra header must end in CRLF, since extra goes straight before the
    // blank line.
    Reply("HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body);
}

std::string LocalHttpServer::Site() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

void LocalHttpServer::answer(QTcpSocket& socket) {
    // The QPointer goes null once the socket is deleted after a disconnect, so the timer lambdas
    // stop writing to it.
    QPointer<QTcpSocket> s(&socket);
    switch (mode_) {
        case Mode::Reply:
            socket.write(reply_);
            socket.disconnectFromHost();
            break;
        case Mode::Stall:
            break;
        case Mode::Drip: {
            auto text = std::make_shared<QByteArray>(
                "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n1.3\n");
            text->append(QByteArray(100000, 'x'));
            auto at = std::make_shared<qsizetype>(0);
            auto& timer = feeders_.emplace_back(std::make_unique<QTimer>());
            QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [s, text, at] {
                if (s && *at < text->size()) s->write(text->mid((*at)++, 1));
            });
            // At one byte every 200 ms, the 100004 bytes after the header take over five hours.
            timer->start(200);
            break;
        }
        case Mode::Endless: {
            socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n1.3\n");
            auto& timer = feeders_.emplace_back(std::make_unique<QTimer>());
            QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [s] {
                // 16 KiB goes out every 5 ms, but only while less than 1 MiB waits unsent, which
                // bounds memory when the client reads slowly.
                if (s && s->bytesToWrite() < (1 << 20)) s->write(QByteArray(16384, 'x'));
            });
            timer->start(5);
            break;
        }
    }
}

// Binds a free loopback port and closes it at once, so that nothing listens on the returned
// address.
std::string RefusingSite() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace testsupport
