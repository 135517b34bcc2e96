// The running program and a later start, both in this process: the later
// start runs on a thread of its own (it blocks while it waits for the
// answer), the running one answers from this thread's event loop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalSocket>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/SingleInstance.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;
using namespace std::chrono_literals;
using Files = std::vector<std::string>;
using Request = SingleInstance::Request;

// Runs work on a thread while this thread's event loop runs; its result.
template <typename Work>
auto onLaterStart(Work work) {
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread later([&] {
        result = work();
        done = true;
    });
    testsupport::ProcessEventsUntil([&] { return done.load(); }, 60s);
    later.join();
    // A request taken is on its way to this thread before its start hears
    // so: it arrives now.
    testsupport::ProcessEvents();
    return result;
}

// The running program in a folder of the test's own, with the requests it
// took.
struct RunningProgram {
    explicit RunningProgram(SingleInstance::Settings settings = {})
        : program(name, std::move(settings)), claimed(program.claim({})) {
        program.onRequest = [this](Request r) { got.push_back(std::move(r)); };
    }
    testsupport::TempFolder dir;
    const std::string name = (dir / "player").string();
    SingleInstance program;
    const SingleInstance::Claim claimed;
    std::vector<Request> got;
};

// Somebody else, as the peer check sees them.
std::optional<uid_t> aStranger(int) { return ::geteuid() + 1; }

// A request as the program writes it, by hand: no file left out.
QByteArray requestBytes(const QByteArray& payload) {
    QByteArray out("PRA3", 4);
    out.append(QByteArray(4, '\0'));
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((n >> shift) & 0xFF));
    return out + payload;
}

// The socket address of name.
struct SocketAddress {
    sockaddr_un un{};
    const sockaddr* pointer() const { return reinterpret_cast<const sockaddr*>(&un); }
};

SocketAddress addressOf(const std::string& name) {
    SocketAddress a;
    a.un.sun_family = AF_UNIX;
    std::strncpy(a.un.sun_path, name.c_str(), sizeof a.un.sun_path - 1);
    return a;
}

// The descriptors this process has open.
std::size_t openDescriptors() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) n += entry.exists() ? 1 : 0;
    return n;
}

// Another process of the same user (forked: it makes system calls only)
// that, once let go, opens idle connections to name and holds them without a
// word, then sends request on one more, as a later start does, and reads the
// answer. It holds them all until it ends with the object. Its two pipes are
// made before it goes, so that a limit set in between binds the running
// program alone.
class Flood {
  public:
    enum class Outcome { Taken, NoAnswer, NotConnected };

    Flood(const std::string& name, int idle, const QByteArray& request) {
        const SocketAddress address = addressOf(name);
        rlimit descriptors{};
        ::getrlimit(RLIMIT_NOFILE, &descriptors);
        descriptors.rlim_cur = descriptors.rlim_max;  // the child's own, whatever ours is now
        int report[2], hold[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return;
        if (::pipe2(hold, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
            char go = 0;
            if (::read(hold[0], &go, 1) != 1) ::_exit(0);
            const timeval limit{.tv_sec = 60, .tv_usec = 0};
            const auto connectOne = [&] {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd < 0) return -1;
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                return ::connect(fd, address.pointer(), sizeof address.un) == 0 ? fd : -1;
            };
            char outcome = 'C';
            int held = 0;
            while (held < idle && connectOne() >= 0) ++held;
            const int fd = held == idle ? connectOne() : -1;
            if (fd >= 0) {
                outcome = 'N';
                char answer = 0;
                if (::write(fd, request.constData(), static_cast<std::size_t>(request.size())) ==
                        request.size() &&
                    ::read(fd, &answer, 1) == 1 && answer == '\x06')
                    outcome = 'T';
            }
            if (::write(report[1], &outcome, 1) != 1) ::_exit(1);
            char end = 0;
            while (::read(hold[0], &end, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        report_ = report[0];
        hold_ = hold[1];
    }
    ~Flood() {
        if (hold_ >= 0) ::close(hold_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (report_ >= 0) ::close(report_);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Lets the flood go and tells how the request went; this thread's event
    // loop runs meanwhile (at most a minute; then: not connected).
    Outcome outcome() {
        char said = 'C';
        if (hold_ >= 0 && ::write(hold_, "g", 1) != 1) return Outcome::NotConnected;
        testsupport::ProcessEventsUntil(
            [&] {
                pollfd p{.fd = report_, .events = POLLIN, .revents = 0};
                return report_ < 0 || (::poll(&p, 1, 0) == 1 && ::read(report_, &said, 1) >= 0);
            },
            60s);
        return said == 'T'   ? Outcome::Taken
               : said == 'N' ? Outcome::NoAnswer
                             : Outcome::NotConnected;
    }

  private:
    pid_t pid_ = -1;
    int report_ = -1;
    int hold_ = -1;
};

// Connects to name, writes bytes, and keeps the connection open until the
// running program answers or drops it (at most a minute): true when it
// answered.
bool answered(const std::string& name, const QByteArray& bytes, bool* dropped = nullptr) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(name));
    if (!s.waitForConnected(5000)) return false;
    s.write(bytes);
    s.waitForBytesWritten(5000);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (s.state() == QLocalSocket::ConnectedState && s.bytesAvailable() == 0 &&
           std::chrono::steady_clock::now() < deadline)
        s.waitForReadyRead(100);
    if (dropped) *dropped = s.bytesAvailable() == 0 && s.state() != QLocalSocket::ConnectedState;
    return s.bytesAvailable() > 0;
}

// The cases of a table that need root (only root can give a file or a
// folder away), passed over and named when the test runs as another user.
class RootOnlyCases {
  public:
    // True when the case cannot run here.
    bool passOver(bool needsRoot, const char* name) {
        if (!needsRoot || ::geteuid() == 0) return false;
        names_ += (names_.empty() ? "" : ", ") + std::string(name);
        return true;
    }
    // Why the test skips once the other cases ran; empty when none was
    // passed over.
    std::string reason() const {
        if (names_.empty()) return {};
        return "not run as root, so not tried: " + names_ +
               " (only root can give a file away); the other cases ran";
    }

  private:
    std::string names_;
};

TEST(SingleInstance, LaterStartsHandTheirFilesAndLaunchToTheRunningOneWhole) {
    testsupport::ensureQtApp();
    RunningProgram running;
    ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
    const std::string& name = running.name;

    const Request withFiles = {.files = {"/music/a song.mp3", "/music/line\nbreak.wav",
                                         "/music/Übung.practello", "/lists/Playlist.prplaylist"},
                               .launchId = "desktop-launcher-42_TIME1234"};
    Files many;
    for (std::size_t i = 0; i <= SingleInstance::kMostFiles; ++i)
        many.push_back("/music/" + std::to_string(i) + ".mp3");
    for (const Request& r : {withFiles, Request{}, Request{.files = many}}) {
        EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim(r, 30s); }),
                  SingleInstance::Claim::HandedOver);
    }
    // One request carries at most its limit of files, the first ones, and
    // the count of those left out.
    const Files first(many.begin(), many.begin() + SingleInstance::kMostFiles);
    EXPECT_EQ(running.got,
              (std::vector<Request>{withFiles, Request{}, Request{.files = first, .leftOut = 1}}));
}

// Each is dropped as soon as its bytes break a rule, long before the time a
// request may take (set far beyond the test's own wait here).
TEST(SingleInstance, ABadRequestIsDroppedAtOnceAndTheNextIsTaken) {
    testsupport::ensureQtApp();
    RunningProgram running({.requestLimit = 10min});
    ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
    const std::string& name = running.name;

    QByteArray tooManyFiles("\0", 1);
    for (std::size_t i = 0; i <= SingleInstance::kMostFiles; ++i) tooManyFiles.append("/a\0", 3);
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    const Bad bad[] = {
        {.name = "not ours", .bytes = "GET / HTTP/1.0\r\n\r\n"},
        {.name = "an older program's", .bytes = QByteArray("PRA2\0\0\0\x04\0/a\0", 12)},
        {.name = "longer than the largest request",
         .bytes = QByteArray("PRA3\0\0\0\0\x7f\xff\xff\xff", 12)},
        {.name = "empty", .bytes = QByteArray("PRA3\0\0\0\0\0\0\0\0", 12)},
        // Announced longer than what follows: the count alone refuses it.
        {.name = "more files than a request carries",
         .bytes = requestBytes(tooManyFiles + QByteArray(100, 'x')).left(12 + tooManyFiles.size())},
        {.name = "launch id too long",
         .bytes = requestBytes(QByteArray(5000, 'x')).left(12 + 2000)},
        {.name = "unended path", .bytes = requestBytes(QByteArray("\0/ab", 4))},
    };
    for (const Bad& b : bad) {
        bool dropped = false;
        EXPECT_FALSE(onLaterStart([&] { return answered(name, b.bytes, &dropped); })) << b.name;
        EXPECT_TRUE(dropped) << b.name;
    }
    EXPECT_EQ(running.got.size(), 0u);
    EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim({.files = {"/a.mp3"}}, 30s); }),
              SingleInstance::Claim::HandedOver);
    EXPECT_EQ(running.got.size(), 1u);
}

// Neither side deals with another user: the running program ignores a start
// of somebody else's, and a start hands nothing to a listener of somebody
// else's but runs on its own.
TEST(SingleInstance, NeitherSideDealsWithAnotherUser) {
    testsupport::ensureQtApp();
    RunningProgram running({.peerUser = aStranger});
    ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
    const std::string& name = running.name;

    bool dropped = false;
    EXPECT_FALSE(onLaterStart(
        [&] { return answered(name, requestBytes(QByteArray("\0/a.mp3\0", 8)), &dropped); }));
    EXPECT_TRUE(dropped);

    std::string said;
    EXPECT_EQ(onLaterStart([&] {
                  SingleInstance later(name, {.peerUser = aStranger});
                  const SingleInstance::Claim claim = later.claim({.files = {"/b.mp3"}}, 30s);
                  said = later.failure();
                  return claim;
              }),
              SingleInstance::Claim::Alone);
    EXPECT_NE(said.find("user " + std::to_string(::geteuid() + 1)), std::string::npos) << said;
    EXPECT_EQ(running.got.size(), 0u);
}

// The socket's folder is one only the user enters; anything else there, or
// at its place, leaves the start alone at once, saying what it found.
TEST(SingleInstance, AFolderThatIsNotPrivateLeavesTheStartAloneAtOnce) {
    testsupport::ensureQtApp();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* said;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {.name = "a link",
         .make =
             [](const fs::path& f) {
                 fs::create_directory(f.string() + "-real");
                 ::chmod((f.string() + "-real").c_str(), 0700);
                 fs::create_directory_symlink(f.string() + "-real", f);
             },
         .said = "is a link"},
        {.name = "open to others",
         .make =
             [](const fs::path& f) {
                 fs::create_directory(f);
                 ::chmod(f.c_str(), 0755);
             },
         .said = "has mode 0755"},
        {.name = "a plain file",
         .make = [](const fs::path& f) { std::ofstream(f) << "x"; },
         .said = "is not a folder"},
        {.name = "somebody else's",
         .make =
             [](const fs::path& f) {
                 fs::create_directory(f);
                 ::chmod(f.c_str(), 0700);
                 if (::chown(f.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) return;
             },
         .said = "belongs to user",
         .needsRoot = true},
    };
    RootOnlyCases rootOnly;
    for (const Case& c : cases) {
        if (rootOnly.passOver(c.needsRoot, c.name)) continue;
        testsupport::TempFolder dir;
        const fs::path folder = dir / "sockets";
        c.make(folder);
        SingleInstance start((folder / "player").string());
        EXPECT_EQ(start.claim({.files = {"/a.mp3"}}), SingleInstance::Claim::Alone) << c.name;
        EXPECT_NE(start.failure().find(c.said), std::string::npos)
            << c.name << ": " << start.failure();
        EXPECT_FALSE(fs::exists(folder / "player")) << c.name;
    }

    // A missing folder is made, for the user alone.
    testsupport::TempFolder dir;
    SingleInstance start((dir / "new" / "player").string());
    EXPECT_EQ(start.claim({}), SingleInstance::Claim::Running);
    EXPECT_EQ(fs::status(dir / "new").permissions(), fs::perms::owner_all);
    if (!rootOnly.reason().empty()) GTEST_SKIP() << rootOnly.reason();
}

// In the private folder, what a killed program left, or whatever sits at the
// lock's or the socket's name, never makes a start wait: it is taken over
// when it is ours, or the start runs alone.
TEST(SingleInstance, LeftoversNeverMakeAStartWait) {
    testsupport::ensureQtApp();
    struct Case {
        const char* name;
        std::function<void(const std::string& socketName)> make;
        SingleInstance::Claim claim;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {.name = "a lock of junk",
         .make = [](const std::string& n) { std::ofstream(n + ".lock") << "junk\n\x01\x02"; },
         .claim = SingleInstance::Claim::Running},
        {.name = "a plain file at the socket's name",
         .make = [](const std::string& n) { std::ofstream(n) << "planted"; },
         .claim = SingleInstance::Claim::Running},
        {.name = "a folder at the socket's name",
         .make = [](const std::string& n) { fs::create_directory(n); },
         .claim = SingleInstance::Claim::Alone},
        {.name = "a folder as the lock",
         .make = [](const std::string& n) { fs::create_directory(n + ".lock"); },
         .claim = SingleInstance::Claim::Alone},
        {.name = "a link as the lock",
         .make = [](const std::string& n) { fs::create_symlink("/nowhere", n + ".lock"); },
         .claim = SingleInstance::Claim::Alone},
        {.name = "somebody else's lock",
         .make =
             [](const std::string& n) {
                 std::ofstream(n + ".lock") << "";
                 ::chmod((n + ".lock").c_str(), 0600);
                 if (::chown((n + ".lock").c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
                     return;
             },
         .claim = SingleInstance::Claim::Alone,
         .needsRoot = true},
    };
    RootOnlyCases rootOnly;
    for (const Case& c : cases) {
        if (rootOnly.passOver(c.needsRoot, c.name)) continue;
        testsupport::TempFolder dir;
        const std::string name = (dir / "player").string();
        c.make(name);
        SingleInstance start(name);
        EXPECT_EQ(start.claim({}, 60s), c.claim) << c.name << ": " << start.failure();
        if (c.claim == SingleInstance::Claim::Running) {
            // Listening where the leftover was: a later start hands over.
            EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim({}, 30s); }),
                      SingleInstance::Claim::HandedOver)
                << c.name;
        }
    }
    if (!rootOnly.reason().empty()) GTEST_SKIP() << rootOnly.reason();
}

// A start that holds the lock and does not listen (yet), or a program that
// listens and never answers, is waited for as long as patience lasts, a few
// seconds when the caller names none; then the later start gives up rather
// than become a second running program. When the program ends, its lock and
// socket go.
TEST(SingleInstance, ALockHeldWithoutAnswerIsWaitedForThenGivenUp) {
    testsupport::ensureQtApp();
    testsupport::TempFolder dir;
    const std::string name = (dir / "player").string();
    {
        const int starting = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(starting, 0);
        ASSERT_EQ(::flock(starting, LOCK_EX | LOCK_NB), 0);
        SingleInstance later(name);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(later.claim({.files = {"/a.mp3"}}, 300ms), SingleInstance::Claim::Failed);
        EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
        EXPECT_NE(later.failure().find("does not answer"), std::string::npos) << later.failure();

        // Left to itself, a start waits seconds, not a minute: for a start
        // that holds the lock and does not listen, then for a hung program
        // whose socket takes connections that nobody reads.
        const auto givesUpSoon = [&](const std::string& said) {
            SingleInstance impatient(name);
            const auto since = std::chrono::steady_clock::now();
            EXPECT_EQ(impatient.claim({}), SingleInstance::Claim::Failed) << said;
            EXPECT_LT(std::chrono::steady_clock::now() - since, 30s) << said;
            EXPECT_NE(impatient.failure().find(said), std::string::npos) << impatient.failure();
        };
        givesUpSoon("does not answer");
        const int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(hung, addressOf(name).pointer(), sizeof(sockaddr_un)), 0);
        ASSERT_EQ(::listen(hung, 8), 0);
        givesUpSoon("did not answer");
        ::close(hung);
        ::unlink(name.c_str());
        ::close(starting);
    }
    {
        SingleInstance running(name);
        EXPECT_EQ(running.claim({}), SingleInstance::Claim::Running);
        EXPECT_TRUE(fs::exists(name));
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists(name + ".lock"));
}

// A flood of connections that say nothing (as many as the program could
// hold, or more) neither deafens the running program nor takes its
// descriptors: it holds at most its bound of them, dropping those silent
// longest, and a start that comes after them is answered.
TEST(SingleInstance, AFloodOfSilentConnectionsLeavesTheRunningProgramListening) {
    testsupport::ensureQtApp();
    constexpr std::size_t kBound = 8;
    RunningProgram running({.mostConnections = kBound});
    ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
    const std::string& name = running.name;
    const std::vector<Request>& got = running.got;
    const std::size_t before = openDescriptors();
    {
        Flood flood(name, 5 * kBound, requestBytes(QByteArray("\0/after.mp3\0", 13)));
        EXPECT_EQ(flood.outcome(), Flood::Outcome::Taken);
        // Its two pipes, at most the bound of connections, and one spare.
        EXPECT_LE(openDescriptors(), before + 2 + kBound + 1);
    }
    testsupport::ProcessEventsUntil([&] { return !got.empty(); }, 30s);
    EXPECT_EQ(got, std::vector<Request>{Request{.files = {"/after.mp3"}}});
}

// With no descriptor left for a new connection (the user's limit reached,
// which binds root too), the running program drops the connection silent
// longest, or waits, and listens on: a start among a flood is answered, with
// room for one connection as with room for a few, and once descriptors are
// free again its socket is still there for the next.
TEST(SingleInstance, WithoutAFreeDescriptorTheRunningProgramStillListens) {
    testsupport::ensureQtApp();
    for (const int room : {1, 3}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " connections");
        RunningProgram running;
        ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
        const std::string& name = running.name;
        std::vector<Request>& got = running.got;
        const std::size_t idle = openDescriptors();
        // One start answered before the limit: every path a request takes
        // has run once. UndefinedBehaviorSanitizer opens a pipe the first
        // time it checks a call on a class, and with no descriptor free it
        // would take the courier of the hand-over for a broken object.
        EXPECT_EQ(
            onLaterStart([&] { return SingleInstance(name).claim({.files = {"/first.mp3"}}); }),
            SingleInstance::Claim::HandedOver);
        // Its request arrives before the program closes its connection: the
        // room below is the program's only once that is closed too.
        testsupport::ProcessEventsUntil([&] { return !got.empty() && openDescriptors() <= idle; },
                                        30s);
        ASSERT_EQ(openDescriptors(), idle);
        got.clear();
        {
            Flood flood(name, 40, requestBytes(QByteArray("\0/in the flood.mp3\0", 20)));
            {
                testsupport::FewFreeDescriptors few(room);
                ASSERT_TRUE(few.active());
                EXPECT_EQ(flood.outcome(), Flood::Outcome::Taken);
                EXPECT_TRUE(fs::exists(name));
            }
            testsupport::ProcessEventsUntil([&] { return !got.empty(); }, 30s);
        }
        EXPECT_EQ(
            onLaterStart([&] { return SingleInstance(name).claim({.files = {"/next.mp3"}}); }),
            SingleInstance::Claim::HandedOver);
        testsupport::ProcessEventsUntil([&] { return got.size() >= 2; }, 30s);
        EXPECT_EQ(got, (std::vector<Request>{Request{.files = {"/in the flood.mp3"}},
                                             Request{.files = {"/next.mp3"}}}));
    }
}

// A start's end of a connection, in this process and by hand: its socket is
// made with the object (before any limit), connected and written when the
// test says.
class HandMadeStart {
  public:
    HandMadeStart() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~HandMadeStart() {
        if (fd_ >= 0) ::close(fd_);
    }
    HandMadeStart(const HandMadeStart&) = delete;
    HandMadeStart& operator=(const HandMadeStart&) = delete;

    bool connectTo(const std::string& name) {
        const SocketAddress address = addressOf(name);
        return fd_ >= 0 && ::connect(fd_, address.pointer(), sizeof address.un) == 0;
    }
    bool send(const QByteArray& bytes) {
        return ::send(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                      MSG_NOSIGNAL) == bytes.size();
    }
    // Whether the running program answered that it took the request; false
    // when it closed the connection without a word (or said nothing within
    // a minute). This thread's event loop runs meanwhile.
    bool taken() {
        char answer = 0;
        ssize_t n = -1;
        testsupport::ProcessEventsUntil(
            [&] {
                pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
                if (::poll(&p, 1, 0) != 1) return false;
                n = ::read(fd_, &answer, 1);
                return true;
            },
            60s);
        return n == 1 && answer == '\x06';
    }

  private:
    const int fd_;
};

// Short of descriptors, the running program makes room for a connection
// that waits by dropping the one silent longest, but never drops a start
// for room nobody needs: not one it accepted in the same turn as the one
// waiting (that start is read first, the one waiting comes next), and none
// at all while nobody waits (an accept without a free descriptor fails
// whether a connection waits or not).
TEST(SingleInstance, ShortOfDescriptorsTheRunningProgramDropsNoStartForRoomNobodyNeeds) {
    testsupport::ensureQtApp();
    const auto requestFor = [](const std::string& file) {
        return requestBytes(QByteArray(1, '\0') + QByteArray::fromStdString(file) +
                            QByteArray(1, '\0'));
    };
    const auto filesTaken = [](const std::vector<Request>& got) {
        Files files;
        for (const Request& r : got) files.insert(files.end(), r.files.begin(), r.files.end());
        return files;
    };
    // One start answered first, so that every path a request takes has run
    // once (see the test above); then the program holds no connection.
    const auto answerAFirstStart = [](RunningProgram& running) {
        const std::size_t idle = openDescriptors();
        EXPECT_EQ(onLaterStart([&] {
                      return SingleInstance(running.name).claim({.files = {"/first.mp3"}});
                  }),
                  SingleInstance::Claim::HandedOver);
        testsupport::ProcessEventsUntil(
            [&] { return !running.got.empty() && openDescriptors() <= idle; }, 30s);
    };
    {
        SCOPED_TRACE("a start in the last free descriptor, a connection waiting behind it");
        RunningProgram running;
        ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
        answerAFirstStart(running);
        HandMadeStart start, behind;
        // Opened last, so that it lies below the limit: closed, it is the
        // one free descriptor.
        const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(spare, 0);
        {
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.active());
            // Both wait to be accepted until the descriptor is free; then
            // both come in one turn.
            ASSERT_TRUE(start.connectTo(running.name) && start.send(requestFor("/start.mp3")));
            ASSERT_TRUE(behind.connectTo(running.name));
            ::close(spare);
            EXPECT_TRUE(start.taken()) << "dropped for the connection behind it";
        }
        testsupport::ProcessEventsUntil([&] { return running.got.size() >= 2; }, 30s);
        EXPECT_EQ(filesTaken(running.got), (Files{"/first.mp3", "/start.mp3"}));
    }
    {
        SCOPED_TRACE("a start midway through its request, nobody waiting");
        RunningProgram running;
        ASSERT_EQ(running.claimed, SingleInstance::Claim::Running);
        answerAFirstStart(running);
        const std::size_t idle = openDescriptors();
        HandMadeStart midway, start;
        const QByteArray midwayRequest = requestFor("/midway.mp3");
        ASSERT_TRUE(midway.connectTo(running.name) && midway.send(midwayRequest.left(6)));
        // A start after it is answered: the turn that accepted the one
        // midway is over.
        EXPECT_EQ(onLaterStart([&] {
                      return SingleInstance(running.name).claim({.files = {"/after.mp3"}});
                  }),
                  SingleInstance::Claim::HandedOver);
        // The two hand-made sockets and the program's end of the one midway.
        testsupport::ProcessEventsUntil([&] { return openDescriptors() <= idle + 3; }, 30s);
        {
            testsupport::FewFreeDescriptors few(1);
            ASSERT_TRUE(few.active());
            ASSERT_TRUE(start.connectTo(running.name) && start.send(requestFor("/start.mp3")));
            EXPECT_TRUE(start.taken());
        }
        // The rest of its request (refused when it was dropped meanwhile).
        const bool sent = midway.send(midwayRequest.mid(6));
        EXPECT_TRUE(sent && midway.taken()) << "dropped for room nobody needed";
        testsupport::ProcessEventsUntil([&] { return running.got.size() >= 4; }, 30s);
        EXPECT_EQ(filesTaken(running.got),
                  (Files{"/first.mp3", "/after.mp3", "/start.mp3", "/midway.mp3"}));
    }
}

TEST(SingleInstance, OneNamePerSupportFolderInAPrivateFolder) {
    testsupport::TempFolder dir;
    std::filesystem::create_directories(dir / "one");
    const auto nameOf = [](const std::filesystem::path& p) {
        return SingleInstance::NameFor(platform::FolderItem(p));
    };
    const auto folderOf = [](const std::string& name) { return fs::path(name).parent_path(); };
    EXPECT_EQ(nameOf(dir / "one"), nameOf(dir.path() / "one" / ".." / "one"));
    EXPECT_NE(nameOf(dir / "one"), nameOf(dir / "two"));

    // $XDG_RUNTIME_DIR when it is private, else a folder of our own.
    testsupport::TempFolder runtime;
    {
        testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(folderOf(nameOf(dir / "one")), runtime.path());
    }
    const fs::path ownFolder =
        fs::temp_directory_path() / ("practello-" + std::to_string(::geteuid()));
    ::chmod(runtime.path().c_str(), 0755);
    for (const std::string& value : {runtime.path().string(), std::string("relative/run")}) {
        testsupport::ScopedEnv env("XDG_RUNTIME_DIR", value);
        std::string note;
        EXPECT_EQ(folderOf(SingleInstance::NameFor(platform::FolderItem(dir / "one"), &note)),
                  ownFolder);
        EXPECT_NE(note.find("XDG_RUNTIME_DIR (" + value + ")"), std::string::npos) << note;
    }
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(folderOf(nameOf(dir / "one")), ownFolder);
}

}  // namespace
