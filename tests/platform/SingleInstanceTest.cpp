// The running program and a later start, both in this process: the later
// start runs on a thread of its own (it blocks while it waits for the
// answer), the running one answers from this thread's event loop.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QLockFile>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/SingleInstance.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::SingleInstance;
using namespace std::chrono_literals;
using Files = std::vector<std::string>;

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
    return result;
}

TEST(SingleInstance, LaterStartsHandTheirFilesToTheRunningOneWhole) {
    testsupport::ensureQtApp();
    testsupport::TempFolder dir;
    const std::string name = (dir / "player").string();
    SingleInstance running(name);
    ASSERT_EQ(running.claim({}), SingleInstance::Claim::Running);
    std::vector<Files> got;
    running.onRequest = [&](Files f) { got.push_back(std::move(f)); };

    const Files files = {"/music/a song.mp3", "/music/line\nbreak.wav", "/music/Übung.practello",
                         "/lists/Playlist.prplaylist"};
    EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim(files, 30s); }),
              SingleInstance::Claim::HandedOver);
    EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim({}, 30s); }),
              SingleInstance::Claim::HandedOver);
    EXPECT_EQ(got, (std::vector<Files>{files, {}}));
}

TEST(SingleInstance, AMalformedRequestIsDroppedAndTheNextIsTaken) {
    testsupport::ensureQtApp();
    testsupport::TempFolder dir;
    const std::string name = (dir / "player").string();
    SingleInstance running(name);
    ASSERT_EQ(running.claim({}), SingleInstance::Claim::Running);
    int requests = 0;
    running.onRequest = [&](Files) { ++requests; };

    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    const Bad bad[] = {
        {.name = "not ours", .bytes = "GET / HTTP/1.0\r\n\r\n"},
        {.name = "too long", .bytes = QByteArray("PRAC\x7f\xff\xff\xff", 8) + "x"},
        {.name = "unended path", .bytes = QByteArray("PRAC\0\0\0\x03/ab", 11)},
    };
    for (const Bad& b : bad) {
        const bool answered = onLaterStart([&] {
            QLocalSocket s;
            s.connectToServer(QString::fromStdString(name));
            if (!s.waitForConnected(5000)) return true;
            s.write(b.bytes);
            s.waitForBytesWritten(5000);
            while (s.state() == QLocalSocket::ConnectedState && s.bytesAvailable() == 0)
                s.waitForReadyRead(100);
            return s.bytesAvailable() > 0;
        });
        EXPECT_FALSE(answered) << b.name;
    }
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(onLaterStart([&] { return SingleInstance(name).claim({"/a.mp3"}, 30s); }),
              SingleInstance::Claim::HandedOver);
    EXPECT_EQ(requests, 1);
}

// A start that holds the lock and does not listen (yet) is waited for, as
// long as patience lasts; then the later start gives up rather than become a
// second running program.
TEST(SingleInstance, ALockHeldWithoutAnswerIsWaitedForThenGivenUp) {
    testsupport::ensureQtApp();
    testsupport::TempFolder dir;
    const std::string name = (dir / "player").string();
    QLockFile starting(QString::fromStdString(name + ".lock"));
    ASSERT_TRUE(starting.tryLock(0));

    SingleInstance later(name);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(later.claim({"/a.mp3"}, 300ms), SingleInstance::Claim::Failed);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_NE(later.failure().find("does not answer"), std::string::npos) << later.failure();
}

TEST(SingleInstance, OneNamePerSupportFolder) {
    testsupport::TempFolder dir;
    std::filesystem::create_directories(dir / "one");
    const auto nameOf = [](const std::filesystem::path& p) {
        return SingleInstance::NameFor(platform::FolderItem(p));
    };
    EXPECT_EQ(nameOf(dir / "one"), nameOf(dir.path() / "one" / ".." / "one"));
    EXPECT_NE(nameOf(dir / "one"), nameOf(dir / "two"));
    EXPECT_NE(nameOf(dir / "one").find("/practello-" + std::to_string(::getuid()) + "-"),
              std::string::npos);
}

}  // namespace
