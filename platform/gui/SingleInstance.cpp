#include "platform/gui/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/files/Md5.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A request: the magic, the payload's length (4 bytes, big-endian), then the
// launch id and the files' paths, each ended by a zero byte. The answer: one
// byte.
constexpr char kMagic[4] = {'P', 'R', 'A', '2'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 4;
constexpr std::size_t kLongestPath = 4096;  // the system's own limit
constexpr std::uint32_t kLargestRequest =
    SingleInstance::kMostFiles * (kLongestPath + 1) + SingleInstance::kLongestLaunchId + 1;
constexpr char kTaken = '\x06';
constexpr milliseconds kRetryPause{50};
constexpr int kLockAttempts = 8;

std::string errorText(int error) { return std::generic_category().message(error); }

QByteArray encodeRequest(const SingleInstance::Request& request) {
    QByteArray payload(request.launchId.data(), static_cast<qsizetype>(request.launchId.size()));
    payload.append('\0');
    for (const std::string& f : request.files) {
        payload.append(f.data(), static_cast<qsizetype>(f.size()));
        payload.append('\0');
    }
    QByteArray out(kMagic, sizeof kMagic);
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((n >> shift) & 0xFF));
    return out + payload;
}

// The request once all of it has arrived. A request that breaks a rule is
// refused as soon as the bytes show it: a wrong magic, a length beyond the
// largest request, more files than one request carries, a launch id too long.
struct Parsed {
    bool complete = false;
    bool ok = true;
    SingleInstance::Request request;
};

Parsed parseRequest(const QByteArray& buf) {
    Parsed p;
    const auto refused = [&p] {
        p.ok = false;
        return p;
    };
    const qsizetype magic = std::min<qsizetype>(buf.size(), sizeof kMagic);
    if (std::memcmp(buf.constData(), kMagic, static_cast<std::size_t>(magic)) != 0)
        return refused();
    if (buf.size() < static_cast<qsizetype>(kHeaderSize)) return p;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4; ++i)
        n = (n << 8) | static_cast<unsigned char>(buf[static_cast<qsizetype>(sizeof kMagic + i)]);
    if (n > kLargestRequest || n == 0) return refused();
    const QByteArray payload = buf.mid(static_cast<qsizetype>(kHeaderSize), n);
    // Counted as the bytes come: the launch id's end, then one per file.
    const qsizetype ends = payload.count('\0');
    const qsizetype idEnd = payload.indexOf('\0');
    if (static_cast<std::size_t>(ends) > SingleInstance::kMostFiles + 1) return refused();
    if ((idEnd < 0 ? payload.size() : idEnd) >
        static_cast<qsizetype>(SingleInstance::kLongestLaunchId))
        return refused();
    if (payload.size() < static_cast<qsizetype>(n)) return p;
    p.complete = true;
    if (!payload.endsWith('\0')) return refused();
    p.request.launchId.assign(payload.constData(), static_cast<std::size_t>(idEnd));
    for (const QByteArray& f : payload.mid(idEnd + 1).split('\0'))
        if (!f.isEmpty())
            p.request.files.emplace_back(f.constData(), static_cast<std::size_t>(f.size()));
    return p;
}

milliseconds remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : milliseconds(0);
}

std::optional<uid_t> socketPeerUser(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return std::nullopt;
    return peer.uid;
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : name.substr(0, slash);
}

}  // namespace

SingleInstance::SingleInstance(std::string name)
    : peerUser(socketPeerUser), name_(std::move(name)), user_(::geteuid()) {}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket.
    if (server_) server_->close();
    server_.reset();
    unlock();
}

bool SingleInstance::isOurs(std::optional<uid_t> user) const { return user && *user == user_; }

std::string SingleInstance::PrivateFolderProblem(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return "cannot be read (" + errorText(errno) + ")";
    if (S_ISLNK(st.st_mode)) return "is a link";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != ::geteuid()) return "belongs to user " + std::to_string(st.st_uid);
    if ((st.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("has mode ") + mode + ", not 0700";
    }
    return {};
}

// The socket's folder, made when missing (mode 0700), then checked: a folder
// of ours that nobody else enters, or this start stays alone.
bool SingleInstance::usePrivateFolder() {
    const std::string folder = folderOf(name_);
    if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);  // whatever the umask
    const std::string problem = PrivateFolderProblem(folder);
    if (problem.empty()) return true;
    failure_ = "the folder " + folder + " " + problem + "; this start opens its files itself";
    return false;
}

SingleInstance::Claim SingleInstance::claim(const Request& request, milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    Request sent = request;
    if (sent.files.size() > kMostFiles) sent.files.resize(kMostFiles);
    if (sent.launchId.size() > kLongestLaunchId) sent.launchId.clear();
    for (;;) {
        if (!usePrivateFolder()) return Claim::Alone;
        switch (handOver(sent, remaining(deadline))) {
            case Handing::Taken:
                return Claim::HandedOver;
            case Handing::Stranger:
                return Claim::Alone;
            case Handing::Broken:
                if (!failure_.empty()) return Claim::Failed;
                continue;  // the running program went away meanwhile: try again
            case Handing::NobodyListens:
                break;
        }
        switch (lock()) {
            case Locking::Taken:
                if (clearName() && listen()) return Claim::Running;
                unlock();
                return Claim::Alone;
            case Locking::NotOurs:
                return Claim::Alone;
            case Locking::Held:
                break;
        }
        // Held by a start that does not listen yet, or by one that is ending.
        if (Clock::now() >= deadline) {
            failure_ = "another Practello holds " + name_ + ".lock and does not answer";
            return Claim::Failed;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

SingleInstance::Handing SingleInstance::handOver(const Request& request, milliseconds wait) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name_));
    if (!socket.waitForConnected(
            static_cast<int>(std::min<milliseconds>(wait, kRetryPause * 20).count())))
        return Handing::NobodyListens;
    // Our files go to a program of ours, never to whoever listens there.
    const std::optional<uid_t> peer = peerUser(static_cast<int>(socket.socketDescriptor()));
    if (!isOurs(peer)) {
        failure_ = "a process of " +
                   (peer ? "user " + std::to_string(*peer) : std::string("an unknown user")) +
                   " listens at " + name_ + "; this start opens its files itself";
        socket.abort();
        return Handing::Stranger;
    }
    socket.write(encodeRequest(request));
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

// The lock is the file's lock held by this process: the system lets it go
// when the process ends, however it ends, so nothing in the file matters.
SingleInstance::Locking SingleInstance::lock() {
    const std::string path = name_ + ".lock";
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) {
            failure_ = "the lock " + path + " cannot be opened (" + errorText(errno) +
                       "); this start opens its files itself";
            return Locking::NotOurs;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != user_) {
            ::close(fd);
            failure_ = "the lock " + path +
                       " is not a file of this user; this start opens its files itself";
            return Locking::NotOurs;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Locking::Held;
            failure_ = "the lock " + path + " cannot be taken (" + errorText(error) +
                       "); this start opens its files itself";
            return Locking::NotOurs;
        }
        // A program that ended meanwhile removed the file it held: the lock
        // is the file at the name now, not the one opened before.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            lockFile_ = fd;
            return Locking::Taken;
        }
        ::close(fd);
    }
    return Locking::Held;
}

void SingleInstance::unlock() {
    if (lockFile_ < 0) return;
    // Removed while still held, so no later start takes the file on its way out.
    ::unlink((name_ + ".lock").c_str());
    ::close(lockFile_);
    lockFile_ = -1;
}

// With the lock ours, whatever sits at the socket's name was left by a
// program of ours that is gone: it goes. Anything else stays, and so does
// this start's independence.
bool SingleInstance::clearName() {
    struct stat st {};
    if (::lstat(name_.c_str(), &st) != 0) return true;
    if (st.st_uid == user_ && !S_ISDIR(st.st_mode) && ::unlink(name_.c_str()) == 0) return true;
    failure_ = name_ + (S_ISDIR(st.st_mode) ? " is a folder" : " is not ours to remove") +
               "; this start opens its files itself";
    return false;
}

bool SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    if (!server_->listen(QString::fromStdString(name_))) {
        failure_ = "cannot listen on " + name_ + ": " + server_->errorString().toStdString() +
                   "; this start opens its files itself";
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { accept(); });
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only a start of this user's is heard.
        if (!isOurs(peerUser(static_cast<int>(socket->socketDescriptor())))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, socket, [socket] { socket->abort(); });
        limit->start(static_cast<int>(requestLimit.count()));
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, limit, received] {
            received->append(socket->readAll());
            Parsed p = parseRequest(*received);
            if (!p.ok) return socket->abort();
            if (!p.complete) return;
            received->clear();
            limit->stop();
            socket->write(&kTaken, 1);
            socket->flush();
            socket->disconnectFromServer();
            if (onRequest) onRequest(std::move(p.request));
        });
    }
}

std::string SingleInstance::NameFor(const FolderItem& supportFolder, std::string* note) {
    std::string dir;
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (!runtime.empty()) {
        const std::string problem =
            runtime.front() == '/' ? PrivateFolderProblem(runtime) : "is not an absolute path";
        if (problem.empty())
            dir = runtime;
        else if (note)
            *note = "XDG_RUNTIME_DIR (" + runtime + ") " + problem;
    }
    if (dir.empty()) {
        dir = QDir::tempPath().toStdString() + "/practello-" + std::to_string(::geteuid());
        if (note && !note->empty()) *note += "; using " + dir + " instead";
    }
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
    return dir + "/practello-" + tag;
}

}  // namespace platform
