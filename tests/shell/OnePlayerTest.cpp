// One running player per user and support folder, through the program
// itself: the player runs here as the program's start runs it, and later
// starts are the real program in processes of their own, as a desktop or a
// shell starts it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/SingleInstance.h"
#include "shell/DefaultView.h"
#include "shell/LiveAppTargets.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starting the program under a sanitizer on a busy machine takes a while.
constexpr int kProcessLimitMs = 120000;

// Records the launch each later start brought the window forward for.
class CountingTargets : public LiveAppTargets {
  public:
    std::vector<std::string> launches;
    bool soundOutputAvailable() override { return true; }
    void raiseMainWindow(const std::string& launchId) override {
        launches.push_back(launchId);
        LiveAppTargets::raiseMainWindow(launchId);
    }
};

// A file's address as a desktop passes it (%U): spaces and non-ASCII
// percent-encoded.
std::string fileAddress(const fs::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

QString programPath() { return QCoreApplication::applicationDirPath() + "/practello"; }

// The program started with args; it inherits this process's environment (the
// support folder included).
std::unique_ptr<QProcess> startProgram(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(programPath());
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start();
    return p;
}

struct Finished {
    bool done = false;
    int status = -1;
    bool normal = false;
    bool prefsThen = true, playlistThen = true;  // the files, when it ended
};

std::string trackName() { return frmMain()->labTrackName->Text(); }

shell::StartupSteps playerSteps(CountingTargets& targets, std::vector<std::string> documents) {
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents = std::move(documents);
    return steps;
}

void quitWhen(const std::function<bool()>& done) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, done] {
        if (!done() && ++*waited < kProcessLimitMs / 50) return;
        poll->stop();
        poll->deleteLater();
        MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
    });
    poll->start(50);
}

TEST(OnePlayer, LaterStartsHandTheirSongsAndLaunchToTheRunningPlayerAndEnd) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    const fs::path relative = testsupport::toneSong(songs.path(), "By Name.wav", 1.0);
    const fs::path song = testsupport::toneSong(songs.path(), "Handed Över.wav", 2.0);
    const std::string launch = "launcher-of-the-test_TIME4242";
    const fs::path folder = support.dataHome() / "Practello";
    CountingTargets targets;

    // Once the player listens: a start launched by a desktop with two songs
    // (from another working folder, by a relative name and by its address),
    // then one without files.
    Finished withSong, withoutFiles;
    std::unique_ptr<QProcess> second, third;
    std::string nameAfterSecond;
    fs::path movieAfterSecond;
    QTimer::singleShot(0, [&] {
        second = std::make_unique<QProcess>();
        second->setProgram(programPath());
        second->setArguments({QString::fromStdString(relative.filename().string()),
                              QString::fromStdString(fileAddress(song))});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESKTOP_STARTUP_ID", QString::fromStdString(launch));
        second->setProcessEnvironment(env);
        second->setWorkingDirectory(QString::fromStdString(songs.path().string()));
        second->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(second.get(), &QProcess::finished, [&](int code, QProcess::ExitStatus s) {
            withSong = {.done = true,
                        .status = code,
                        .normal = s == QProcess::NormalExit,
                        .prefsThen = fs::exists(folder / "Practello.dat"),
                        .playlistThen = fs::exists(folder / "Playlist.prplaylist")};
            third = startProgram({});
            QObject::connect(
                third.get(), &QProcess::finished, [&](int code3, QProcess::ExitStatus s3) {
                    withoutFiles = {
                        .done = true, .status = code3, .normal = s3 == QProcess::NormalExit};
                });
        });
        second->start();
    });
    quitWhen([&] {
        if (withSong.done && nameAfterSecond.empty() && Trainer::boolTrackLoaded)
            nameAfterSecond = trackName(), movieAfterSecond = Trainer::fileMovie.path();
        return withoutFiles.done && !nameAfterSecond.empty();
    });

    const int status = shell::RunPlayer(playerSteps(targets, {}));

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(withSong.done && withSong.normal);
    EXPECT_EQ(withSong.status, 0);
    EXPECT_TRUE(withoutFiles.done && withoutFiles.normal);
    EXPECT_EQ(withoutFiles.status, 0);
    EXPECT_EQ(nameAfterSecond, "Filename: Handed Över.wav");
    EXPECT_EQ(movieAfterSecond, song);
    // Each later start brought the window to the front, ending its launch.
    EXPECT_EQ(targets.launches, (std::vector<std::string>{launch, ""}));
    // Nothing was written while the later starts ran: the preferences come
    // from the player alone, when it quits.
    EXPECT_FALSE(withSong.prefsThen);
    EXPECT_FALSE(withSong.playlistThen);
    EXPECT_TRUE(fs::exists(folder / "Practello.dat"));
    EXPECT_TRUE(dialogs.messages.empty());
    // A player that quits leaves neither its socket nor its lock behind.
    const std::string name =
        platform::SingleInstance::NameFor(platform::FolderItem(support.dataHome() / "Practello"));
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists(name + ".lock"));
}

TEST(OnePlayer, AStartAfterAKilledPlayerBecomesThePlayer) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    const fs::path song = testsupport::toneSong(songs.path(), "after the kill ü.wav", 2.0);
    const std::string name =
        platform::SingleInstance::NameFor(platform::FolderItem(support.dataHome() / "Practello"));

    std::unique_ptr<QProcess> killed = startProgram({});
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return fs::exists(name); },
                                                std::chrono::milliseconds(kProcessLimitMs)));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(kProcessLimitMs));
    ASSERT_TRUE(fs::exists(name));
    ASSERT_TRUE(fs::exists(name + ".lock"));

    CountingTargets targets;
    std::string loaded;
    quitWhen([&] {
        if (Trainer::boolTrackLoaded) loaded = trackName();
        return !loaded.empty();
    });
    // The song by its address, as a desktop passes it.
    const int status = shell::RunPlayer(playerSteps(targets, {fileAddress(song)}));

    EXPECT_EQ(status, 0);
    EXPECT_EQ(loaded, "Filename: after the kill ü.wav");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists(name + ".lock"));
}

TEST(OnePlayer, StartsAtTheSameTimeLeaveOnePlayer) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 3; ++i) starts.push_back(startProgram({}));

    auto ended = [&] {
        int n = 0;
        for (const auto& p : starts) n += p->state() == QProcess::NotRunning;
        return n;
    };
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ended() >= 2; },
                                                std::chrono::milliseconds(kProcessLimitMs)));
    // The one left is the player; it stays.
    testsupport::ProcessEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(ended(), 2);
    for (const auto& p : starts) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        } else {
            p->kill();
            p->waitForFinished(kProcessLimitMs);
        }
    }
    // What the killed player left goes with the test.
    const std::string name =
        platform::SingleInstance::NameFor(platform::FolderItem(support.dataHome() / "Practello"));
    fs::remove(name);
    fs::remove(name + ".lock");
}

// Under an X server: a start launched by a desktop hands its song over, and
// the running player ends that launch on the root window, which the
// desktop's busy cursor waits for.
TEST(OnePlayer, UnderXTheRunningPlayerEndsTheLaunchOfAStartThatHandedOver) {
    testsupport::ensureQtApp();
    testsupport::OwnXServer x;
    if (!x.running()) GTEST_SKIP() << "no Xvfb to run an X server";
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;  // private, as a session's is
    testsupport::TempFolder songs;
    const fs::path song = testsupport::toneSong(songs.path(), "launched.wav", 1.0);
    testsupport::StartupMessageListener listener(x.display());
    ASSERT_TRUE(listener.connected());

    const auto start = [&](const std::string& launch, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(programPath());
        p->setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(x.display()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        env.insert("DESKTOP_STARTUP_ID", QString::fromStdString(launch));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start();
        return p;
    };
    const auto limit = std::chrono::milliseconds(kProcessLimitMs);
    std::unique_ptr<QProcess> player = start("player-launch_TIME10", {});
    // The player's own launch ends as its window shows.
    EXPECT_EQ(listener.next(limit), "remove: ID=player-launch_TIME10");
    std::unique_ptr<QProcess> later =
        start("later-launch_TIME20", {QString::fromStdString(song.string())});
    ASSERT_TRUE(later->waitForFinished(kProcessLimitMs));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(listener.next(limit), "remove: ID=later-launch_TIME20");
    player->kill();
    player->waitForFinished(kProcessLimitMs);
}

// A socket folder that others may enter (as one another user made first
// would be) is never used: the start says so on its error stream and is a
// player of its own.
TEST(OnePlayer, AFolderOthersMayEnterLeavesTheStartAPlayerOfItsOwn) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder temp;
    const fs::path folder = temp / ("practello-" + std::to_string(::geteuid()));
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);

    QProcess start;
    start.setProgram(programPath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", QString::fromStdString(temp.path().string()));
    start.setProcessEnvironment(env);
    start.start();
    QByteArray said;
    const bool told = testsupport::ProcessEventsUntil(
        [&] {
            said += start.readAllStandardError();
            return said.contains("opens its files itself");
        },
        std::chrono::milliseconds(kProcessLimitMs));
    EXPECT_TRUE(told) << said.toStdString();
    EXPECT_TRUE(said.contains(("the folder " + folder.string() + " has mode 0777").c_str()))
        << said.toStdString();
    // It stays: a player, not a start that handed over and ended.
    testsupport::ProcessEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(start.state(), QProcess::Running);
    EXPECT_TRUE(fs::is_empty(folder));
    start.kill();
    start.waitForFinished(kProcessLimitMs);
}

}  // namespace
