// One running player per user and support folder, through the program
// itself: the player runs here as the program's start runs it, and later
// starts are the real program in processes of their own, as a desktop or a
// shell starts it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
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
#include "tests/shell/MainWindowOnX.h"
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

// The program on the test's own X server, with its socket in runtime and the
// launch ids and other variables in more (the ids absent unless named there).
std::unique_ptr<QProcess> startOnX(const std::string& display,
                                   const testsupport::TempFolder& runtime, const QStringList& args,
                                   const std::map<QString, std::string>& more = {}) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(programPath());
    p->setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(display));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    env.remove("DESKTOP_STARTUP_ID");
    env.remove("XDG_ACTIVATION_TOKEN");
    for (const auto& [name, value] : more) env.insert(name, QString::fromStdString(value));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start();
    return p;
}

// Under an X server: a start launched by a desktop hands its song over, and
// the running player ends that launch on the root window, which the
// desktop's busy cursor waits for: by its X id, also when the desktop set a
// Wayland token beside it.
TEST(OnePlayer, UnderXTheRunningPlayerEndsTheLaunchOfAStartThatHandedOver) {
    testsupport::ensureQtApp();
    testsupport::OwnXServer x;
    if (!x.running()) GTEST_SKIP() << "no Xvfb to run an X server";
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;  // private, as a session's is
    testsupport::TempFolder songs;
    const fs::path song = testsupport::toneSong(songs.path(), "launched.wav", 1.0);
    testsupport::RootWatcher listener(x.display());
    ASSERT_TRUE(listener.connected());

    const auto limit = std::chrono::milliseconds(kProcessLimitMs);
    std::unique_ptr<QProcess> player =
        startOnX(x.display(), runtime, {}, {{"DESKTOP_STARTUP_ID", "player-launch_TIME10"}});
    // The player's own launch ends as its window shows.
    EXPECT_EQ(listener.next(limit), "remove: ID=player-launch_TIME10");
    std::unique_ptr<QProcess> later =
        startOnX(x.display(), runtime, {QString::fromStdString(song.string())},
                 {{"DESKTOP_STARTUP_ID", "later-launch_TIME20"},
                  {"XDG_ACTIVATION_TOKEN", "token-of-the-later-launch"}});
    ASSERT_TRUE(later->waitForFinished(kProcessLimitMs));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(listener.next(limit), "remove: ID=later-launch_TIME20");
    player->kill();
    player->waitForFinished(kProcessLimitMs);
}

// Under a window manager, with the About box open and another program over
// the player and given the keyboard: a later start brings every window of
// the player over that program, the main window active, asked for at the
// time its launcher stamped on the launch (a window manager grants the
// activation against the user's last action by it).
TEST(OnePlayer, UnderAWindowManagerALaterStartBringsEveryWindowOfThePlayerForward) {
    testsupport::ensureQtApp();
    const testsupport::ManagedDisplay x;
    if (!x.missing().empty()) GTEST_SKIP() << x.missing();
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;
    testsupport::TempFolder songs;
    const fs::path song = testsupport::toneSong(songs.path(), "forward.wav", 1.0);
    testsupport::RootWatcher root(x.display());
    ASSERT_TRUE(root.connected());
    const auto limit = std::chrono::milliseconds(kProcessLimitMs);

    // A sound device that plays into nothing: no box about a missing one.
    std::unique_ptr<QProcess> player =
        startOnX(x.display(), runtime, {},
                 {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}});
    const auto pid = static_cast<pid_t>(player->processId());
    const auto windowTitled = [&](const std::string& title) {
        return testsupport::WindowTitled(root, pid, title);
    };
    xcb_window_t main = XCB_WINDOW_NONE, about = XCB_WINDOW_NONE;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return (main = windowTitled("Practello")) != XCB_WINDOW_NONE; }, limit));
    // The About box, from the menu of the Menu skin button, as a user opens
    // it; each step again while the window or the menu is not yet ready for it.
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            if ((about = windowTitled("About Practello")) != XCB_WINDOW_NONE) return true;
            if (!root.menuShown(pid)) {
                if (!testsupport::ClickMenuButton(x, root, main)) return false;
                testsupport::ProcessEventsUntil([&] { return root.menuShown(pid); }, 2s);
                return false;
            }
            x.xdotool({"key", "Down", "Return"});
            return testsupport::ProcessEventsUntil(
                [&] { return (about = windowTitled("About Practello")) != XCB_WINDOW_NONE; }, 2s);
        },
        limit));
    // The user gives it the keyboard, should it not have taken it.
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            if (root.activeWindow() == about) return true;
            x.xdotool({"windowactivate", QString::number(about)});
            return testsupport::ProcessEventsUntil([&] { return root.activeWindow() == about; },
                                                   2s);
        },
        limit));
    // Another program comes over both, and the user clicks it (away from
    // the player's windows).
    const xcb_window_t other = root.showWindow("another program");
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            x.xdotool({"mousemove", "--window", QString::number(other), "20", "680", "click", "1"});
            return testsupport::ProcessEventsUntil(
                [&] {
                    const std::vector<xcb_window_t> stack = root.stacking();
                    return !stack.empty() && stack.back() == other && root.activeWindow() == other;
                },
                2s);
        },
        limit));

    const std::uint32_t clicked = root.serverTime();
    const std::string launch = "later-launch_TIME" + std::to_string(clicked);
    std::unique_ptr<QProcess> later =
        startOnX(x.display(), runtime, {QString::fromStdString(song.string())},
                 {{"DESKTOP_STARTUP_ID", launch}, {"XDG_ACTIVATION_TOKEN", "a-wayland-token"}});
    ASSERT_TRUE(later->waitForFinished(kProcessLimitMs));
    EXPECT_EQ(later->exitCode(), 0);

    const auto place = [&](const std::vector<xcb_window_t>& stack, xcb_window_t w) {
        return std::find(stack.begin(), stack.end(), w) - stack.begin();
    };
    std::vector<xcb_window_t> stack;
    const bool forward = testsupport::ProcessEventsUntil(
        [&] {
            stack = root.stacking();
            return place(stack, other) < place(stack, about) &&
                   place(stack, other) < place(stack, main) && root.activeWindow() == main;
        },
        limit);
    EXPECT_TRUE(forward) << "bottom to top: other at " << place(stack, other) << ", About at "
                         << place(stack, about) << ", main at " << place(stack, main) << " of "
                         << stack.size() << "; active " << root.activeWindow() << ", main " << main;
    // The request at the launch's time follows Qt's own for the window
    // (which a window manager may grant as well), so the window may be
    // forward before it comes: it is waited for.
    const auto askedAtTheLaunch = [&] {
        const std::vector<testsupport::RootWatcher::Activation>& asked = root.activations();
        return std::any_of(asked.begin(), asked.end(),
                           [&](const auto& a) { return a.window == main && a.time == clicked; });
    };
    EXPECT_TRUE(testsupport::ProcessEventsUntil(askedAtTheLaunch, limit))
        << root.activations().size() << " activation requests, none for the main window at "
        << clicked;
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

// A player that holds the lock and never answers (hung, or deaf) keeps a
// later start waiting a few seconds at most: then the start says so on its
// error stream and is a player of its own, as it is beside a socket folder
// that is not private.
TEST(OnePlayer, AStartThatGetsNoAnswerIsAPlayerOfItsOwnWithinSeconds) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder songs;
    const fs::path song = testsupport::toneSong(songs.path(), "unanswered.wav", 1.0);
    const std::string name =
        platform::SingleInstance::NameFor(platform::FolderItem(support.dataHome() / "Practello"));
    fs::create_directories(fs::path(name).parent_path());
    const int deaf = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(deaf, 0);
    ASSERT_EQ(::flock(deaf, LOCK_EX | LOCK_NB), 0);

    QProcess start;
    start.setProgram(programPath());
    start.setArguments({QString::fromStdString(song.string())});
    start.start();
    QByteArray said;
    // A start used to wait a minute and then end, opening nothing.
    const bool told = testsupport::ProcessEventsUntil(
        [&] {
            said += start.readAllStandardError();
            return said.contains("opens its files itself");
        },
        30s);
    EXPECT_TRUE(told) << said.toStdString();
    EXPECT_TRUE(said.contains("does not answer")) << said.toStdString();
    testsupport::ProcessEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(start.state(), QProcess::Running);
    start.kill();
    start.waitForFinished(kProcessLimitMs);
    ::unlink((name + ".lock").c_str());
    ::close(deaf);
}

// A later start of more files than one start opens hands over the first
// ones: the player opens them in order (the last of them stays loaded) and
// tells in one message those that failed and those left out.
TEST(OnePlayer, ALaterStartOfMoreFilesThanAStartOpensTellsWhatWasLeftOut) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    testsupport::toneSong(songs.path(), "first.wav", 1.0);
    testsupport::toneSong(songs.path(), "last opened.wav", 1.0);
    testsupport::toneSong(songs.path(), "left out.wav", 1.0);
    QStringList args = {"first.wav"};
    for (std::size_t i = 2; i < platform::SingleInstance::kMostFiles; ++i)
        args << QString("missing %1.wav").arg(i);
    args << "last opened.wav"
         << "left out.wav";

    CountingTargets targets;
    Finished later;
    std::unique_ptr<QProcess> start;
    QTimer::singleShot(0, [&] {
        start = std::make_unique<QProcess>();
        start->setProgram(programPath());
        start->setArguments(args);
        start->setWorkingDirectory(QString::fromStdString(songs.path().string()));
        QObject::connect(start.get(), &QProcess::finished, [&](int code, QProcess::ExitStatus s) {
            later = {.done = true, .status = code, .normal = s == QProcess::NormalExit};
        });
        start->start();
    });
    std::string loaded;
    quitWhen([&] {
        if (dialogs.messages.empty() || !Trainer::boolTrackLoaded) return false;
        loaded = trackName();
        return later.done;
    });
    EXPECT_EQ(shell::RunPlayer(playerSteps(targets, {})), 0);

    EXPECT_TRUE(later.done && later.normal && later.status == 0);
    EXPECT_EQ(loaded, "Filename: last opened.wav");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& told = dialogs.messages.front();
    EXPECT_EQ(told.rfind("Practello could not open 998 of the first 1000 files it was given:", 0),
              0u)
        << told;
    EXPECT_TRUE(told.ends_with("\n\nThe 1 file given beyond the first 1000 was not opened."))
        << told;
}

}  // namespace
