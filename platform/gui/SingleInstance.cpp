#include "platform/gui/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/files/Md5.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A request: the magic, the payload's length (4 bytes, big-endian), then the
// files' paths, each ended by a zero byte. The answer: one byte.
constexpr char kMagic[4] = {'P', 'R', 'A', 'C'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 4;
constexpr std::uint32_t kLargestRequest = 4u << 20;  // far beyond any command line
constexpr char kTaken = '\x06';
// A connection that does not finish its request in this time is dropped.
constexpr int kRequestLimitMs = 10000;
constexpr milliseconds kRetryPause{50};

QByteArray encodeRequest(const std::vector<std::string>& files) {
    QByteArray payload;
    for (const std::string& f : files) {
        payload.append(f.data(), static_cast<qsizetype>(f.size()));
        payload.append('\0');
    }
    QByteArray out(kMagic, sizeof kMagic);
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((n >> shift) & 0xFF));
    return out + payload;
}

// The request's files once all of it has arrived; false when it is not
// complete yet; throws nothing: a malformed request gives ok = false.
struct Parsed {
    bool complete = false;
    bool ok = true;
    std::vector<std::string> files;
};

Parsed parseRequest(const QByteArray& buf) {
    Parsed p;
    if (buf.size() < static_cast<qsizetype>(kHeaderSize)) return p;
    if (std::memcmp(buf.constData(), kMagic, sizeof kMagic) != 0) return p.ok = false, p;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4; ++i)
        n = (n << 8) | static_cast<unsigned char>(buf[static_cast<qsizetype>(sizeof kMagic + i)]);
    if (n > kLargestRequest) return p.ok = false, p;
    if (buf.size() < static_cast<qsizetype>(kHeaderSize + n)) return p;
    p.complete = true;
    QByteArray payload = buf.mid(static_cast<qsizetype>(kHeaderSize), n);
    if (!payload.isEmpty() && !payload.endsWith('\0')) return p.ok = false, p;
    for (const QByteArray& f : payload.split('\0'))
        if (!f.isEmpty()) p.files.emplace_back(f.constData(), static_cast<std::size_t>(f.size()));
    return p;
}

milliseconds remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : milliseconds(0);
}

}  // namespace

SingleInstance::SingleInstance(std::string name)
    : name_(std::move(name)), lock_(QString::fromStdString(name_ + ".lock")) {
    // The running program holds the lock for as long as it runs: only a lock
    // whose process is gone is stale, never one that is merely old.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    server_.reset();
    if (lock_.isLocked()) lock_.unlock();
}

SingleInstance::Claim SingleInstance::claim(const std::vector<std::string>& files,
                                            milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        switch (handOver(files, remaining(deadline))) {
            case Handing::Taken:
                return Claim::HandedOver;
            case Handing::Broken:
                if (!failure_.empty()) return Claim::Failed;
                continue;  // the running program went away meanwhile: try again
            case Handing::NobodyListens:
                break;
        }
        if (lock_.tryLock(0)) {
            if (listen()) return Claim::Running;
            lock_.unlock();
            return Claim::Failed;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            failure_ = "cannot create the lock file " + name_ + ".lock";
            return Claim::Failed;
        }
        // Held by a start that does not listen yet, or by one that is ending.
        if (Clock::now() >= deadline) {
            failure_ = "another Practello holds " + name_ + ".lock and does not answer";
            return Claim::Failed;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

SingleInstance::Handing SingleInstance::handOver(const std::vector<std::string>& files,
                                                 milliseconds wait) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name_));
    if (!socket.waitForConnected(
            static_cast<int>(std::min<milliseconds>(wait, kRetryPause * 20).count())))
        return Handing::NobodyListens;
    socket.write(encodeRequest(files));
    const auto deadline = Clock::now() + wait;
    // The running program answers from its event loop, which may still be
    // busy starting: wait for the answer as long as patience allows.
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState) return Handing::Broken;
        const milliseconds left = remaining(deadline);
        if (left.count() == 0) {
            failure_ = "the running Practello did not answer";
            return Handing::Broken;
        }
        socket.waitForBytesWritten(0);
        socket.waitForReadyRead(
            static_cast<int>(std::min<milliseconds>(left, kRetryPause * 4).count()));
    }
    char answer = 0;
    socket.read(&answer, 1);
    return answer == kTaken ? Handing::Taken : Handing::Broken;
}

bool SingleInstance::listen() {
    // A socket left by a killed program: the lock is ours, so nobody else
    // listens on it.
    QLocalServer::removeServer(QString::fromStdString(name_));
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(name_))) {
        failure_ = "cannot listen on " + name_ + ": " + server_->errorString().toStdString();
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { accept(); });
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, socket, [socket] { socket->abort(); });
        limit->start(kRequestLimitMs);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, limit] {
            // The whole request stays readable until it is complete.
            Parsed p = parseRequest(socket->peek(socket->bytesAvailable()));
            if (!p.ok) return socket->abort();
            if (!p.complete) return;
            socket->readAll();
            limit->stop();
            socket->write(&kTaken, 1);
            socket->flush();
            socket->disconnectFromServer();
            if (onRequest) onRequest(std::move(p.files));
        });
    }
}

std::string SingleInstance::NameFor(const FolderItem& supportFolder) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::tempPath();
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(supportFolder.path(), ec);
    if (ec) folder = std::filesystem::absolute(supportFolder.path(), ec);
    const Md5Digest digest = Md5OfBytes(folder.string());
    static const char* const hex = "0123456789abcdef";
    std::string tag;
    for (int i = 0; i < 8; ++i) {
        tag += hex[digest[static_cast<std::size_t>(i)] >> 4];
        tag += hex[digest[static_cast<std::size_t>(i)] & 0xF];
    }
    return dir.toStdString() + "/practello-" + std::to_string(::getuid()) + "-" + tag;
}

}  // namespace platform
