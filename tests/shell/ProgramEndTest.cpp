// The program's end, through the program itself: once it decides to end,
// its windows go at once and its process within a second, whatever a worker
// waits for, and a start that meets it as it ends is never lost. The player
// whose worker never returns (as one inside a call of FFmpeg's that nothing
// stops) runs in a process of its own: this test program started again for
// the one test below that plays it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/SingleInstance.h"
#include "platform/media/Movie.h"
#include "shell/DefaultView.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starting the program under a sanitizer on a busy machine takes a while.
constexpr auto kProcessLimit = 120s;

// What the process that plays the stuck player is told, in its environment:
// the song it opens, how long after its saves its process ends (in ms; 0:
// its end is not cut short), and whether it quits by its own keys once a
// worker waits for good.
constexpr char kStuckSong[] = "PRACTELLO_TEST_STUCK_PLAYER_SONG";
constexpr char kStuckEndsWithin[] = "PRACTELLO_TEST_STUCK_PLAYER_ENDS_WITHIN_MS";
constexpr char kStuckQuits[] = "PRACTELLO_TEST_STUCK_PLAYER_QUITS";
// What it says on its output once a worker waits for good.
constexpr char kStuckLine[] = "a worker waits for good";

QString programPath() { return QCoreApplication::applicationDirPath() + "/practello"; }

std::string trackName() { return frmMain()->labTrackName->Text(); }

// The player whose workers never return: every song a worker opens (the
// waveform's build opens the song anew) waits inside the opening for good,
// as a worker inside a call of FFmpeg's that nothing stops; the window's
// own opening of the song comes through. Run only in a process of its own,
// as the program's start runs a player.
TEST(ProgramEndPlayer, DISABLED_Stuck) {
    const char* song = std::getenv(kStuckSong);
    if (!song) GTEST_SKIP() << "the player of the tests below, run in a process of its own";
    testsupport::ensureQtApp();
    const std::thread::id windowThread = std::this_thread::get_id();
    static std::atomic<bool> stuck{false};
    platform::SetMovieOpenHook(
        [windowThread](std::shared_ptr<platform::Movie> movie) -> std::shared_ptr<platform::Movie> {
            if (std::this_thread::get_id() == windowThread) return movie;
            stuck = true;
            for (;;) std::this_thread::sleep_for(1h);
        });
    WithSoundTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents = {song};
    steps.endWithin = std::chrono::milliseconds(std::atoi(std::getenv(kStuckEndsWithin)));
    const bool quits = std::getenv(kStuckQuits) != nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Trainer::boolTrackLoaded || !stuck) return;
        watch.stop();
        std::printf("%s\n", kStuckLine);
        std::fflush(stdout);
        if (quits) QTest::keyClick(frmMain()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    });
    watch.start(20);
    shell::RunPlayer(steps);
    // Only an end that waited for the workers would come here: never.
    std::printf("the player's end waited for its workers\n");
    std::fflush(stdout);
}

struct StuckPlayer {
    fs::path song;
    std::chrono::milliseconds endsWithin{0};
    bool quitsItself = false;
    std::string display{};  // on this X server, when given
};

// The stuck player started, with this process's environment (the support
// folder and the runtime folder among it).
std::unique_ptr<QProcess> startStuckPlayer(const StuckPlayer& player) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(
        {"--gtest_filter=ProgramEndPlayer.DISABLED_Stuck", "--gtest_also_run_disabled_tests"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith("GTEST_")) env.remove(name);
    }
    env.insert(kStuckSong, QString::fromStdString(player.song.string()));
    env.insert(kStuckEndsWithin, QString::number(player.endsWithin.count()));
    if (player.quitsItself) env.insert(kStuckQuits, "1");
    if (!player.display.empty()) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(player.display));
    }
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start();
    return p;
}

// Reads the player's output until it says a worker waits for good.
bool waitUntilStuck(QProcess& player) {
    QByteArray said;
    const auto limit = Clock::now() + kProcessLimit;
    while (Clock::now() < limit && player.state() != QProcess::NotRunning) {
        player.waitForReadyRead(100);
        said += player.readAll();
        if (said.contains(kStuckLine)) return true;
    }
    ADD_FAILURE() << "the player did not get its worker stuck:\n" << said.toStdString();
    return false;
}

// Whether process pid runs still: it exists and has not ended (a process
// that has ended stays, as a zombie, until its parent hears of it).
bool runsStill(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) return line.find("Z (zombie)") == std::string::npos;
    }
    return false;
}

// The windows the window manager keeps of process pid.
std::vector<xcb_window_t> windowsOf(testsupport::RootWatcher& root, qint64 pid) {
    std::vector<xcb_window_t> windows;
    for (xcb_window_t window : root.stacking()) {
        if (root.processOf(window) == pid) windows.push_back(window);
    }
    return windows;
}

// What every test here runs the player with: a support folder, a runtime
// folder (where the player listens), dialogs that are told, not shown, and
// a folder of songs.
class ProgramEnd : public testing::Test {
  protected:
    ProgramEnd() { testsupport::ensureQtApp(); }

    // The steps of a player run here, opening documents.
    shell::StartupSteps playerSteps(std::vector<std::string> documents = {}) {
        shell::StartupSteps steps;
        steps.targets = &targets;
        steps.makeDefaultView = shell::_MakeDefaultView;
        steps.documents = std::move(documents);
        return steps;
    }

    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;
    const testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    WithSoundTargets targets;
};

// Under a window manager, Ctrl+Q in the player's window while its waveform's
// worker waits for good: its windows go while its process still runs, and
// the process ends by itself soon after, with status 0, the preferences
// written.
TEST_F(ProgramEnd, TheWindowsGoAtOnceAndTheProcessEndsWithinASecondWhateverAWorkerWaitsFor) {
    const testsupport::ManagedDisplay x;
    if (!x.missing().empty()) GTEST_SKIP() << x.missing();
    testsupport::RootWatcher root(x.display());
    ASSERT_TRUE(root.connected());

    std::unique_ptr<QProcess> player =
        startStuckPlayer({.song = testsupport::toneSong(songs.path(), "stuck.wav", 2.0),
                          .endsWithin = shell::kProgramEndsWithin,
                          .display = x.display()});
    ASSERT_TRUE(waitUntilStuck(*player));
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return !(windows = windowsOf(root, player->processId())).empty(); },
        std::chrono::milliseconds(kProcessLimit)));
    const std::string window = std::to_string(windows.front());

    ASSERT_TRUE(x.xdotool({"windowactivate", "--sync", QString::fromStdString(window)}));
    const auto quit = Clock::now();
    ASSERT_TRUE(x.xdotool({"key", "--window", QString::fromStdString(window), "ctrl+q"}));
    // As the X server has them, whatever the window manager makes of it.
    const qint64 pid = player->processId();
    const auto shown = [&] {
        return std::any_of(windows.begin(), windows.end(),
                           [&](xcb_window_t w) { return root.mapped(w); });
    };
    bool ranWithoutWindows = false;
    while (Clock::now() - quit < kProcessLimit && runsStill(pid)) {
        if (!shown()) {
            ranWithoutWindows = runsStill(pid);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(ranWithoutWindows) << "the windows went with the process, not before it";
    ASSERT_TRUE(player->waitForFinished(
        static_cast<int>(std::chrono::milliseconds(kProcessLimit).count())));
    const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quit);
    // Bounded by the program's own limit (the worker never returns); more
    // than that only where the machine is slow to type and to end processes.
    EXPECT_LT(ended.count(), (shell::kProgramEndsWithin + 5s).count());
    std::printf("the player ended %lld ms after Ctrl+Q\n", static_cast<long long>(ended.count()));
    EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player->exitCode(), 0);
    const QByteArray said = player->readAll();
    EXPECT_FALSE(said.contains("waited for its workers")) << said.toStdString();
    EXPECT_TRUE(fs::exists(support.dataHome() / "Practello" / "Practello.dat"));
}

// Once a song is loaded, quits the program through its menu; the watch
// goes with owner.
void quitOnceLoaded(QObject& owner, std::string& loaded) {
    auto* poll = new QTimer(&owner);
    auto waited = std::make_shared<Clock::time_point>(Clock::now());
    QObject::connect(poll, &QTimer::timeout, [poll, waited, &loaded] {
        if (Trainer::boolTrackLoaded) loaded = trackName();
        if (loaded.empty() && Clock::now() - *waited < kProcessLimit) return;
        poll->stop();
        poll->deleteLater();
        MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
    });
    poll->start(50);
}

// A player quits by its keys while its waveform's worker waits for good, so
// that it goes on ending: a start made now is no longer taken by it, but
// waits for it to let go and becomes the player, which opens its song.
TEST_F(ProgramEnd, AStartThatMeetsAnEndingPlayerBecomesThePlayerAndOpensItsSong) {
    const fs::path later = testsupport::toneSong(songs.path(), "later.wav", 1.0);

    std::unique_ptr<QProcess> ending = startStuckPlayer(
        {.song = testsupport::toneSong(songs.path(), "stuck.wav", 2.0), .quitsItself = true});
    ASSERT_TRUE(waitUntilStuck(*ending));
    // It has decided to end once its preferences are written.
    const fs::path preferences = support.dataHome() / "Practello" / "Practello.dat";
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return fs::exists(preferences); },
                                                std::chrono::milliseconds(kProcessLimit)));
    ASSERT_EQ(ending->state(), QProcess::Running) << "its end waits for its worker";

    std::string loaded;
    QObject watch;
    quitOnceLoaded(watch, loaded);
    EXPECT_EQ(shell::RunPlayer(playerSteps({later.string()})), 0);
    EXPECT_EQ(loaded, "Filename: later.wav");
    EXPECT_EQ(ending->state(), QProcess::Running) << "it still ends";
    ending->kill();
    ending->waitForFinished();
}

// A later start hands its songs over while the player's window is busy, and
// the player is quit before they reach it: they go to a new player of the
// program, started with them as its command line.
TEST_F(ProgramEnd, SongsHandedOverThatHadNotOpenedWhenThePlayerEndedGoToANewPlayer) {
    const fs::path first = testsupport::toneSong(songs.path(), "first.wav", 1.0);
    const fs::path second = testsupport::toneSong(songs.path(), "second one.wav", 1.0);
    // Stands for the program: writes the command line it was started with.
    const fs::path startedWith = songs / "started with";
    const fs::path program = songs.write(
        "program", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" '" +
                       startedWith.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);

    shell::StartupSteps steps = playerSteps();
    steps.program = program.string();
    int laterStatus = -1;
    bool opened = false;
    QTimer once;
    QObject::connect(&once, &QTimer::timeout, [&] {
        if (!frmMain()->isVisible()) return;
        once.stop();
        // The window's thread waits here while the start hands its songs
        // over and ends: they are taken, and wait for the window.
        QProcess start;
        start.setProgram(programPath());
        start.setArguments(
            {QString::fromStdString(first.string()), QString::fromStdString(second.string())});
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        start.start();
        start.waitForFinished(static_cast<int>(std::chrono::milliseconds(kProcessLimit).count()));
        laterStatus = start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
        // Quit from the menu, before the window has had a turn.
        MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
        opened = Trainer::boolTrackLoaded;
    });
    once.start(20);
    EXPECT_EQ(shell::RunPlayer(steps), 0);

    EXPECT_EQ(laterStatus, 0);
    EXPECT_FALSE(opened);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return fs::exists(startedWith); },
                                                std::chrono::milliseconds(kProcessLimit)));
    std::ifstream in(startedWith);
    const std::string args{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(args, first.string() + "\n" + second.string() + "\n");
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
