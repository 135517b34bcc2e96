#include "platform/gui/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/files/Md5.h"
#include "platform/threads/PostCall.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A request: the magic, the count of files left out and the payload's length
// (4 bytes each, big-endian), then the launch id and the files' paths, each
// ended by a zero byte. The answer: one byte.
constexpr char kMagic[4] = {'P', 'R', 'A', '3'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 4 + 4;
constexpr std::size_t kLongestPath = 4096;  // the system's own limit
constexpr std::uint32_t kLargestRequest =
    SingleInstance::kMostFiles * (kLongestPath + 1) + SingleInstance::kLongestLaunchId + 1;
constexpr char kTaken = '\x06';
constexpr milliseconds kRetryPause{50};
constexpr int kLockAttempts = 8;
// The listener: the connections waiting to be accepted, the most accepted
// in one turn (so that those accepted are read before a flood of new ones
// pushes them out), how long it rests when no descriptor is left and none
// can be freed, and how soon it tries again to listen after a failure.
constexpr int kBacklog = 128;
constexpr int kAcceptsPerTurn = 8;
constexpr milliseconds kAcceptRest{100};
constexpr milliseconds kListenRetry{1000};
constexpr std::size_t kReadChunk = 64 * 1024;

std::string errorText(int error) { return std::generic_category().message(error); }

void appendNumber(QByteArray& out, std::uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((n >> shift) & 0xFF));
}

std::uint32_t numberAt(const QByteArray& buf, std::size_t at) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4; ++i)
        n = (n << 8) | static_cast<unsigned char>(buf[static_cast<qsizetype>(at + i)]);
    return n;
}

QByteArray encodeRequest(const SingleInstance::Request& request) {
    QByteArray payload(request.launchId.data(), static_cast<qsizetype>(request.launchId.size()));
    payload.append('\0');
    for (const std::string& f : request.files) {
        payload.append(f.data(), static_cast<qsizetype>(f.size()));
        payload.append('\0');
    }
    QByteArray out(kMagic, sizeof kMagic);
    appendNumber(out,
                 static_cast<std::uint32_t>(std::min<std::size_t>(request.leftOut, UINT32_MAX)));
    appendNumber(out, static_cast<std::uint32_t>(payload.size()));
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
    const std::uint32_t n = numberAt(buf, sizeof kMagic + 4);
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
    p.request.leftOut = numberAt(buf, sizeof kMagic);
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

// Out of descriptors or memory: freeing one of ours may help.
bool isShortOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : name.substr(0, slash);
}

}  // namespace

// The running program's side: a thread that accepts, reads and answers, and
// hands each whole request to the claiming thread. Everything here but the
// constructor, stop() and the destructor runs on that thread.
class SingleInstance::Listener {
  public:
    Listener(std::string name, const Settings& settings, uid_t user,
             std::function<void(Request)> deliver)
        : name_(std::move(name)),
          settings_(settings),
          user_(user),
          deliver_(std::move(deliver)),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    ~Listener() {
        stop();
        for (const Connection& c : connections_) ::close(c.fd);
        closeSocket();
        if (wake_ >= 0) ::close(wake_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Listens at the name (what was there is gone); empty, or what failed.
    std::string start() {
        if (wake_ < 0) return "no event descriptor (" + errorText(errno) + ")";
        std::string problem = openSocket();
        if (!problem.empty()) return problem;
        thread_ = std::thread([this] { run(); });
        return {};
    }

    void stop() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }

  private:
    struct Connection {
        int fd;
        Clock::time_point deadline;   // the request must be whole by then
        Clock::time_point lastHeard;  // its last bytes, or its accept
        QByteArray received;
    };
    using Connections = std::list<Connection>;

    std::string openSocket() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name_.size() >= sizeof address.sun_path) return "the name is too long for a socket";
        std::memcpy(address.sun_path, name_.c_str(), name_.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return errorText(errno);
        // The lock is ours: whatever is at the name was left by a program of
        // ours (clearName checked it), or by this one's broken listener.
        ::unlink(name_.c_str());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, kBacklog) != 0) {
            const int error = errno;
            ::close(fd);
            return errorText(error);
        }
        socket_ = fd;
        return {};
    }

    void closeSocket() {
        if (socket_ < 0) return;
        ::close(socket_);
        ::unlink(name_.c_str());
        socket_ = -1;
    }

    std::optional<uid_t> peerOf(int fd) const {
        return settings_.peerUser ? settings_.peerUser(fd) : socketPeerUser(fd);
    }

    void drop(Connections::iterator c) {
        ::close(c->fd);
        connections_.erase(c);
    }

    // Frees the descriptor of the connection silent longest, of those last
    // heard (or accepted) before heardBefore; false when there is none.
    bool dropSilentLongest(Clock::time_point heardBefore = Clock::time_point::max()) {
        const auto longest = std::min_element(
            connections_.begin(), connections_.end(),
            [](const Connection& a, const Connection& b) { return a.lastHeard < b.lastHeard; });
        if (longest == connections_.end() || longest->lastHeard >= heardBefore) return false;
        drop(longest);
        return true;
    }

    // An accept without a free descriptor fails whether a connection waits
    // or not: this tells which.
    bool aConnectionWaits() const {
        pollfd listening{.fd = socket_, .events = POLLIN, .revents = 0};
        return ::poll(&listening, 1, 0) == 1 && (listening.revents & POLLIN) != 0;
    }

    void acceptSome() {
        const Clock::time_point turn = Clock::now();
        for (int n = 0; n < kAcceptsPerTurn; ++n) {
            const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK) return;  // none waits
                if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
                if (isShortOfResources(error)) {
                    if (!aConnectionWaits()) return;
                    // Room for the one waiting, but never at the cost of a
                    // connection accepted in this turn: it is read first,
                    // and the one waiting is taken in the next turn.
                    if (dropSilentLongest(turn)) continue;
                    if (connections_.empty()) restUntil_ = Clock::now() + kAcceptRest;
                    return;
                }
                // The listener itself broke: a new one, now or soon.
                closeSocket();
                return;
            }
            // Only a start of this user's is heard.
            const std::optional<uid_t> peer = peerOf(fd);
            if (!peer || *peer != user_) {
                ::close(fd);
                continue;
            }
            if (connections_.size() >= std::max<std::size_t>(settings_.mostConnections, 1))
                dropSilentLongest();
            const Clock::time_point now = Clock::now();
            connections_.push_back({.fd = fd,
                                    .deadline = now + settings_.requestLimit,
                                    .lastHeard = now,
                                    .received = {}});
        }
    }

    // Reads what has come; false when the connection is done with.
    bool readFrom(Connection& c) {
        char chunk[kReadChunk];
        for (;;) {
            const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
            if (n == 0) return false;  // gone before its request was whole
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                return false;
            }
            c.lastHeard = Clock::now();
            c.received.append(chunk, static_cast<qsizetype>(n));
            const Parsed p = parseRequest(c.received);
            if (!p.ok) return false;
            if (!p.complete) continue;
            // On its way before the start hears that it was taken. The
            // answer fits the empty send buffer of a new connection.
            deliver_(p.request);
            while (::send(c.fd, &kTaken, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
            }
            return false;
        }
        return true;
    }

    void run() {
        std::vector<pollfd> polled;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (socket_ < 0 && now >= listenAgain_) {
                const std::string problem = openSocket();
                if (!problem.empty()) listenAgain_ = now + kListenRetry;
            }
            const bool accepting = socket_ >= 0 && now >= restUntil_;
            polled.assign({{.fd = wake_, .events = POLLIN, .revents = 0},
                           {.fd = accepting ? socket_ : -1, .events = POLLIN, .revents = 0}});
            Clock::time_point next = now + std::chrono::hours(1);
            if (socket_ < 0) next = std::min(next, listenAgain_);
            if (socket_ >= 0 && !accepting) next = std::min(next, restUntil_);
            for (const Connection& c : connections_) {
                polled.push_back({.fd = c.fd, .events = POLLIN, .revents = 0});
                next = std::min(next, c.deadline);
            }
            const auto wait = std::chrono::duration_cast<milliseconds>(next - now).count() + 1;
            if (::poll(polled.data(), polled.size(),
                       static_cast<int>(std::max<long long>(wait, 0))) < 0) {
                if (errno == EINTR) continue;
                std::this_thread::sleep_for(kAcceptRest);  // nothing to poll with: rest
                continue;
            }
            if (polled[0].revents != 0) return;
            // The connections polled are the first ones of the list, in order.
            auto c = connections_.begin();
            const Clock::time_point after = Clock::now();
            for (std::size_t i = 2; i < polled.size(); ++i) {
                const bool done = (polled[i].revents != 0 && !readFrom(*c)) || after >= c->deadline;
                c = done ? (::close(c->fd), connections_.erase(c)) : std::next(c);
            }
            if (accepting && (polled[1].revents & POLLIN)) acceptSome();
            if (accepting && (polled[1].revents & (POLLERR | POLLNVAL))) closeSocket();
        }
    }

    const std::string name_;
    const Settings settings_;
    const uid_t user_;
    const std::function<void(Request)> deliver_;
    const int wake_;
    int socket_ = -1;
    Connections connections_;
    Clock::time_point restUntil_{};
    Clock::time_point listenAgain_{};
    std::thread thread_;
};

struct SingleInstance::Taken {
    std::mutex mutex;
    std::deque<Request> requests;

    std::optional<Request> next() {
        std::lock_guard lock(mutex);
        if (requests.empty()) return std::nullopt;
        Request r = std::move(requests.front());
        requests.pop_front();
        return r;
    }
};

SingleInstance::SingleInstance(std::string name) : SingleInstance(std::move(name), Settings{}) {}

SingleInstance::SingleInstance(std::string name, Settings settings)
    : name_(std::move(name)), user_(::geteuid()), settings_(std::move(settings)) {}

std::vector<SingleInstance::Request> SingleInstance::stopListening() {
    // The listener's thread ends (any request it took was answered), and
    // its socket goes with it.
    listener_.reset();
    std::vector<Request> pending;
    if (!taken_) return pending;
    while (std::optional<Request> next = taken_->next()) pending.push_back(std::move(*next));
    return pending;
}

void SingleInstance::releaseLock() { unlock(); }

SingleInstance::~SingleInstance() {
    // The listener goes first (removing its socket), then what it handed
    // over and has not arrived yet.
    listener_.reset();
    requests_.reset();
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
    if (sent.files.size() > kMostFiles) {
        sent.leftOut += sent.files.size() - kMostFiles;
        sent.files.resize(kMostFiles);
    }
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
                // The running program went away meanwhile, or dropped us
                // among many: try again.
                std::this_thread::sleep_for(kRetryPause);
                continue;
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
            failure_ = "another Practello holds " + name_ +
                       ".lock and does not answer; this start opens its files itself";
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
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    const std::optional<uid_t> peer =
        settings_.peerUser ? settings_.peerUser(descriptor) : socketPeerUser(descriptor);
    if (!isOurs(peer)) {
        failure_ = "a process of " +
                   (peer ? "user " + std::to_string(*peer) : std::string("an unknown user")) +
                   " listens at " + name_ + "; this start opens its files itself";
        socket.abort();
        return Handing::Stranger;
    }
    socket.write(encodeRequest(request));
    const auto deadline = Clock::now() + wait;
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState) return Handing::Broken;
        const milliseconds left = remaining(deadline);
        if (left.count() == 0) {
            failure_ = "the running Practello did not answer; this start opens its files itself";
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
    // Requests arrive on this thread, through its event loop, while this
    // object (and so the receiver) lives, each in its turn; those still on
    // their way when the listening stops are given to stopListening.
    requests_ = std::make_unique<QObject>();
    taken_ = std::make_shared<Taken>();
    QObject* receiver = requests_.get();
    auto deliver = [this, receiver, taken = taken_](Request r) {
        {
            std::lock_guard lock(taken->mutex);
            taken->requests.push_back(std::move(r));
        }
        PostCall(receiver, [this, taken] {
            std::optional<Request> next = taken->next();
            if (next && onRequest) onRequest(std::move(*next));
        });
    };
    listener_ = std::make_unique<Listener>(name_, settings_, user_, std::move(deliver));
    const std::string problem = listener_->start();
    if (problem.empty()) return true;
    failure_ = "cannot listen on " + name_ + ": " + problem + "; this start opens its files itself";
    listener_.reset();
    requests_.reset();
    return false;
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
