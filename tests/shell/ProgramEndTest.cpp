// The program's end, through the program itself: once it decides to end,
// its windows go at once and its process within a second of its saves,
// whatever a worker waits for, and a start that meets it as it ends is
// never lost. A player whose worker never returns (as one inside a call of
// FFmpeg's that nothing stops) runs in a process of its own: the program
// itself, or this test program started again for the one test below that
// plays it; what must wait there is made to wait by a library preloaded
// into it (tests/preload/WaitingCalls.cpp).

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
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
#include <sstream>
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
#include "tests/shell/MainWindowOnX.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/OwnRun.h"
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
// The program ends within a second of its saves whatever a worker waits
// for: this leaves room for the saves on a busy machine of two cores under a
// sanitizer, and fails an end that waits for the worker, or for much longer
// than it promises.
constexpr auto kEndsAfterItsSavesWithin = 5s;

// What the preloaded library says on the player's output when a call waits.
constexpr char kWorkerWaits[] = "a worker waits for good";
constexpr char kSaveWaits[] = "the save waits";

// The song the process that plays the stuck player opens, in its
// environment.
constexpr char kStuckSong[] = "PRACTELLO_TEST_STUCK_PLAYER_SONG";

// The status a started program ends with when its output pipe cannot be made.
constexpr int kNoPipe = 127;

QString programPath() { return QCoreApplication::applicationDirPath() + "/practello"; }

std::string trackName() { return frmMain()->labTrackName->Text(); }

// The player whose workers never return: every song a worker opens (the
// waveform's build opens the song anew) waits inside the opening for good,
// as a worker inside a call of FFmpeg's that nothing stops; the load's own
// opening of the song (on its thread "song open") comes through. Once a
// worker waits, the user shows its playlist (hidden at a first start) and
// quits it by its keys. Run only in a process of its own, as the program's
// start runs a player.
TEST(ProgramEndPlayer, DISABLED_Stuck) {
    const char* song = std::getenv(kStuckSong);
    if (!song) GTEST_SKIP() << "the player of a test below, run in a process of its own";
    testsupport::ensureQtApp();
    static std::atomic<bool> stuck{false};
    platform::SetMovieOpenHook(
        [](std::shared_ptr<platform::Movie> movie) -> std::shared_ptr<platform::Movie> {
            char thread[16] = {};
            ::pthread_getname_np(::pthread_self(), thread, sizeof thread);
            if (std::string(thread) == "song open") return movie;
            stuck = true;
            for (;;) std::this_thread::sleep_for(1h);
        });
    WithSoundTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents = {song};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Trainer::boolTrackLoaded || !stuck) return;
        watch.stop();
        MenuBar1()->_Lookup("MenuShowPlaylist")->action()->trigger();
        QTest::keyClick(frmMain()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    });
    watch.start(20);
    shell::RunPlayer(steps);
}

// What the library preloaded into a player makes wait, and records.
struct Waiting {
    bool workersOpenings = false;  // every worker's opening of a song, for good
    fs::path save{};               // the save onto this file, until ...
    fs::path saveGoes{};           // ... this file exists
    fs::path openingsLog{};        // where each opening of a song is told
};

void preload(QProcessEnvironment& env, const Waiting& waiting) {
    env.insert("LD_PRELOAD", PRACTELLO_TEST_WAITING_CALLS);
    // AddressSanitizer's runtime, in a tree that has it, then loads after it.
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    if (waiting.workersOpenings) env.insert("PRACTELLO_TEST_WORKERS_OPENINGS_WAIT", "1");
    if (!waiting.save.empty()) {
        env.insert("PRACTELLO_TEST_SAVE_WAITS", QString::fromStdString(waiting.save.string()));
        env.insert("PRACTELLO_TEST_SAVE_GOES", QString::fromStdString(waiting.saveGoes.string()));
    }
    if (!waiting.openingsLog.empty())
        env.insert("PRACTELLO_TEST_OPENINGS_LOG",
                   QString::fromStdString(waiting.openingsLog.string()));
}

// This process's environment for the program itself on display x, with a
// sound device that plays into nothing (no box about a missing one; the
// device says so on the error stream as it opens).
QProcessEnvironment onDisplay(const testsupport::ManagedDisplay& x) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(x.display()));
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", "/dev/null");
    return env;
}

// The stuck player started, with this process's environment (the support
// folder and the runtime folder among it).
std::unique_ptr<QProcess> startStuckPlayer(const fs::path& song, const Waiting& waiting) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = testsupport::EnvironmentForOwnRun();
    env.insert(kStuckSong, QString::fromStdString(song.string()));
    preload(env, waiting);
    testsupport::StartOwnRun(*p, "ProgramEndPlayer.DISABLED_Stuck", env);
    return p;
}

// Reads the player's output until it says line.
bool waitUntilSaid(QProcess& player, const char* line) {
    QByteArray said;
    if (testsupport::ReadUntilSaid(player, line, kProcessLimit, said)) return true;
    ADD_FAILURE() << "the player never said \"" << line << "\":\n" << said.toStdString();
    return false;
}

// Whether process pid runs still: it exists and has not ended (a process
// that has ended stays, as a zombie, until its parent hears of it).
bool runsStill(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) return line.find("Z (zombie)") == std::string::npos;
    }
    return false;
}

// A process this test made another process start, killed if it still runs
// when the test ends.
struct KilledAtTheEnd {
    pid_t pid = 0;
    ~KilledAtTheEnd() {
        if (pid > 0 && runsStill(pid)) ::kill(pid, SIGKILL);
    }
};

// The arguments process pid was started with, after the program's name.
std::vector<std::string> argumentsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

// The processes that opened song, as the preloaded library told them in
// log, in the order they did.
std::vector<pid_t> openersOf(const fs::path& log, const fs::path& song) {
    std::ifstream in(log);
    std::vector<pid_t> openers;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        pid_t pid = 0;
        std::string name;
        if (fields >> pid && std::getline(fields >> std::ws, name) &&
            name == "file:" + song.string())
            openers.push_back(pid);
    }
    return openers;
}

// The windows the window manager keeps of process pid.
std::vector<xcb_window_t> windowsOf(testsupport::RootWatcher& root, pid_t pid) {
    std::vector<xcb_window_t> windows;
    for (xcb_window_t window : root.stacking()) {
        if (root.processOf(window) == pid) windows.push_back(window);
    }
    return windows;
}

// Creates file once a start has tried to take the lock at lock and found
// it held, as the system tells: the start's descriptor of the lock file
// closes (one that takes the lock keeps it open). A thread of its own
// watches while the object lives.
class LetGoOnceTheLockIsFoundHeld {
  public:
    LetGoOnceTheLockIsFoundHeld(const fs::path& lock, const fs::path& file)
        : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (watch_ < 0 || ::inotify_add_watch(watch_, lock.parent_path().c_str(), IN_CLOSE) < 0) {
            ADD_FAILURE() << "cannot watch " << lock.parent_path();
            return;
        }
        thread_ = std::thread([this, name = lock.filename().string(), file] {
            alignas(inotify_event) char events[4096];
            while (!done_) {
                pollfd ready{.fd = watch_, .events = POLLIN, .revents = 0};
                if (::poll(&ready, 1, kLookMs) <= 0) continue;
                const ssize_t got = ::read(watch_, events, sizeof events);
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && name == event->name) {
                        std::ofstream{file};
                        return;
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~LetGoOnceTheLockIsFoundHeld() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (watch_ >= 0) ::close(watch_);
    }
    LetGoOnceTheLockIsFoundHeld(const LetGoOnceTheLockIsFoundHeld&) = delete;
    LetGoOnceTheLockIsFoundHeld& operator=(const LetGoOnceTheLockIsFoundHeld&) = delete;

  private:
    // How long the thread waits for an event before it looks whether it
    // is done.
    static constexpr int kLookMs = 20;
    int watch_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The program's real targets, counting the times a later start brought the
// main window forward (its request reached the window).
class TargetsCountingRaises : public WithSoundTargets {
  public:
    int raised = 0;
    void raiseMainWindow(const std::string& launchId) override {
        ++raised;
        WithSoundTargets::raiseMainWindow(launchId);
    }
};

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

    fs::path preferences() const { return support.dataHome() / "Practello" / "Practello.dat"; }

    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;
    const testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    TargetsCountingRaises targets;
};

// The program itself (only its own start gives its end the time it has
// and the program a new player is started from), under a window manager,
// with each worker's opening of a song waiting for good. A later start's
// song reaches its window while the Menu button's pop-up is shown, and the
// user quits from that pop-up: the windows go while the process still runs,
// the process ends by itself within a second or so of that (its saves),
// with status 0 and its preferences written, and the song, never opened
// there, opens in a new player of the same program, started with it as its
// command line.
TEST_F(ProgramEnd, TheProgramEndsSoonAfterItsSavesWhateverAWorkerWaitsForAndItsKeptSongOpensAnew) {
    const testsupport::ManagedDisplay x;
    if (!x.missing().empty()) GTEST_SKIP() << x.missing();
    testsupport::RootWatcher root(x.display());
    ASSERT_TRUE(root.connected());
    const auto limit = std::chrono::milliseconds(kProcessLimit);
    const fs::path kept = testsupport::toneSong(songs.path(), "kept.wav", 1.0);
    const fs::path openings = songs / "openings";

    QProcess player;
    player.setProgram(programPath());
    player.setArguments(
        {QString::fromStdString(testsupport::toneSong(songs.path(), "stuck.wav", 2.0).string())});
    QProcessEnvironment env = onDisplay(x);
    preload(env, {.workersOpenings = true, .openingsLog = openings});
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start();
    ASSERT_TRUE(waitUntilSaid(player, kWorkerWaits));
    const auto pid = static_cast<pid_t>(player.processId());
    xcb_window_t main = XCB_WINDOW_NONE;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            return (main = testsupport::WindowTitled(root, pid, "Practello")) != XCB_WINDOW_NONE;
        },
        limit));

    // The user pops up the menu; meanwhile a later start hands the song over.
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            if (root.menuShown(pid)) return true;
            testsupport::ClickMenuButton(x, root, main);
            return testsupport::ProcessEventsUntil([&] { return root.menuShown(pid); }, 2s);
        },
        limit));
    QProcess later;
    later.setProgram(programPath());
    later.setArguments({QString::fromStdString(kept.string())});
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start();
    ASSERT_TRUE(later.waitForFinished(static_cast<int>(limit.count())));
    EXPECT_EQ(later.exitCode(), 0);

    // Quit, the pop-up's last item (Up from none). The windows as the X
    // server has them, whatever the window manager makes of it.
    const std::vector<xcb_window_t> windows = windowsOf(root, pid);
    const auto shown = [&] {
        return std::any_of(windows.begin(), windows.end(),
                           [&](xcb_window_t w) { return root.mapped(w); });
    };
    const auto quit = Clock::now();
    ASSERT_TRUE(x.xdotool({"key", "Up", "Return"}));
    bool ranWithoutWindows = false;
    while (Clock::now() - quit < kProcessLimit && runsStill(pid)) {
        if (!shown()) {
            ranWithoutWindows = runsStill(pid);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    const auto windowsGone = Clock::now();
    EXPECT_TRUE(ranWithoutWindows) << "the windows went with the process, not before it";
    ASSERT_TRUE(player.waitForFinished(static_cast<int>(limit.count()))) << "it never ended";
    const auto ended =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - windowsGone);
    EXPECT_LT(ended, kEndsAfterItsSavesWithin);
    std::printf("the program ended %lld ms after its windows went\n",
                static_cast<long long>(ended.count()));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_TRUE(fs::exists(preferences()));

    // The new player: the process, other than the one that ended, that
    // opened the song.
    std::vector<pid_t> openers;
    KilledAtTheEnd renewed;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            openers = openersOf(openings, kept);
            const auto other = std::find_if(openers.begin(), openers.end(),
                                            [&](pid_t opener) { return opener != pid; });
            renewed.pid = other == openers.end() ? 0 : *other;
            return renewed.pid != 0;
        },
        limit))
        << "no player opened " << kept;
    EXPECT_EQ(std::count(openers.begin(), openers.end(), pid), 0) << "the ending player opened it";
    const fs::path program = "/proc/" + std::to_string(renewed.pid) + "/exe";
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(program, programPath().toStdString(), ec))
        << "started from " << fs::read_symlink(program, ec);
    EXPECT_EQ(argumentsOf(renewed.pid), std::vector<std::string>{kept.string()});
    // The user quits it.
    xcb_window_t renewedMain = XCB_WINDOW_NONE;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            renewedMain = testsupport::WindowTitled(root, renewed.pid, "Practello");
            return renewedMain != XCB_WINDOW_NONE;
        },
        limit));
    const QString renewedWindow = QString::number(renewedMain);
    ASSERT_TRUE(x.xdotool({"windowactivate", "--sync", renewedWindow}));
    ASSERT_TRUE(x.xdotool({"key", "--window", renewedWindow, "ctrl+q"}));
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !runsStill(renewed.pid); }, limit));
}

// A player started as another ends keeps the ending one's output streams,
// which whatever started that one may stop reading once it has ended (as
// this test's QProcess does): a player whose output goes to a pipe nobody
// reads any longer writes there (the sound device's note as it opens) and
// goes on, opens its song and ends by its keys with status 0.
TEST_F(ProgramEnd, APlayerWhoseOutputNobodyReadsAnyLongerGoesOn) {
    const testsupport::ManagedDisplay x;
    if (!x.missing().empty()) GTEST_SKIP() << x.missing();
    testsupport::RootWatcher root(x.display());
    ASSERT_TRUE(root.connected());
    const auto limit = std::chrono::milliseconds(kProcessLimit);
    const fs::path song = testsupport::toneSong(songs.path(), "unread.wav", 1.0);
    const fs::path openings = songs / "openings";

    QProcess player;
    player.setProgram(programPath());
    player.setArguments({QString::fromStdString(song.string())});
    QProcessEnvironment env = onDisplay(x);
    preload(env, {.openingsLog = openings});
    player.setProcessEnvironment(env);
    // Both output streams: a pipe whose reading end is closed before the
    // program starts.
    player.setChildProcessModifier([] {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(kNoPipe);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
    });
    player.start();
    ASSERT_TRUE(player.waitForStarted(static_cast<int>(limit.count())));
    const auto pid = static_cast<pid_t>(player.processId());
    xcb_window_t main = XCB_WINDOW_NONE;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            if (player.state() == QProcess::NotRunning) return true;
            main = testsupport::WindowTitled(root, pid, "Practello");
            return main != XCB_WINDOW_NONE && !openersOf(openings, song).empty();
        },
        limit));
    ASSERT_EQ(player.state(), QProcess::Running)
        << "it ended: status " << player.exitStatus() << ", code " << player.exitCode();
    const QString window = QString::number(main);
    ASSERT_TRUE(x.xdotool({"windowactivate", "--sync", window}));
    ASSERT_TRUE(x.xdotool({"key", "--window", window, "ctrl+q"}));
    ASSERT_TRUE(player.waitForFinished(static_cast<int>(limit.count())));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);
}

// Once a song is loaded, runs loaded() and quits the program through its
// menu; the watch goes with owner.
void quitOnceLoaded(QObject& owner, std::string& loaded, std::function<void()> onLoaded = {}) {
    auto* poll = new QTimer(&owner);
    auto waited = std::make_shared<Clock::time_point>(Clock::now());
    QObject::connect(poll, &QTimer::timeout, [poll, waited, &loaded, onLoaded] {
        if (Trainer::boolTrackLoaded) loaded = trackName();
        if (loaded.empty() && Clock::now() - *waited < kProcessLimit) return;
        poll->stop();
        poll->deleteLater();
        if (onLoaded) onLoaded();
        MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
    });
    poll->start(50);
}

// A player quits by its keys while its waveform's worker waits for good, so
// that it goes on ending; the user had shown its playlist. A start made
// while it saves (its preferences' save waits until the start has found
// the player's lock held) is no longer taken by it: it waits for the player
// to let go, becomes the player, reads the preferences the ending player
// saved (the playlist shown) and opens its song.
TEST_F(ProgramEnd, AStartMadeWhileAPlayerSavesBecomesThePlayerOnceItHasSavedAndOpensItsSong) {
    const fs::path later = testsupport::toneSong(songs.path(), "later.wav", 1.0);
    const fs::path saveGoes = songs / "the save goes";
    const auto letGo = [&] { std::ofstream{saveGoes}; };

    std::unique_ptr<QProcess> ending =
        startStuckPlayer(testsupport::toneSong(songs.path(), "stuck.wav", 2.0),
                         {.save = preferences(), .saveGoes = saveGoes});
    ASSERT_TRUE(waitUntilSaid(*ending, kSaveWaits));
    ASSERT_FALSE(fs::exists(preferences()));
    ASSERT_EQ(ending->state(), QProcess::Running);

    // The save goes on once this start has found the player's lock held;
    // were the lock gone, this start would take it and run as the player,
    // and the save would go on once it has read the preferences.
    const LetGoOnceTheLockIsFoundHeld watch(
        platform::SingleInstance::NameFor(platform::FolderItem(support.dataHome() / "Practello")) +
            ".lock",
        saveGoes);
    std::string loaded;
    int playlistShown = -1;
    QObject quitter;
    quitOnceLoaded(quitter, loaded, [&] {
        playlistShown = Trainer::intPlaylist;
        letGo();
    });
    EXPECT_EQ(shell::RunPlayer(playerSteps({later.string()})), 0);
    EXPECT_EQ(loaded, "Filename: later.wav");
    // A start that read none has it hidden.
    EXPECT_EQ(playlistShown, 1) << "the preferences read are not those the ending player saved";
    EXPECT_EQ(ending->state(), QProcess::Running) << "it still ends";
    letGo();
    ending->kill();
    ending->waitForFinished();
}

// How a later start's request meets the player before the user quits it:
// the start is made (start()) and the player quit as the case has it, once
// the main window shows.
struct Meeting {
    const char* what;
    void (*meet)(QProcess& start, const TargetsCountingRaises& targets);
};

// A later start hands its songs over while the player's window shows, and
// the player is quit before they open: they go to a new player of the
// program, started with them as its command line. Whether the request
// waited still in the listener's queue or had reached the window.
TEST_F(ProgramEnd, SongsHandedOverThatHadNotOpenedWhenThePlayerEndedGoToANewPlayer) {
    const Meeting meetings[] = {
        {"the window's thread busy while the start ran, then Quit from the menu",
         [](QProcess& start, const TargetsCountingRaises&) {
             // The window's thread waits here while the start hands its
             // songs over and ends: they are taken, and wait for the window.
             start.start();
             start.waitForFinished(
                 static_cast<int>(std::chrono::milliseconds(kProcessLimit).count()));
             MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
         }},
        {"the start made while the Menu button's pop-up shows, then Quit in the pop-up",
         [](QProcess& start, const TargetsCountingRaises& targets) {
             QTimer inMenu;
             bool started = false;
             QObject::connect(&inMenu, &QTimer::timeout, [&] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 if (!menu || !menu->isVisible()) return;
                 if (!started) {
                     started = true;
                     start.start();
                     return;
                 }
                 // The songs are the window's and wait behind the pop-up.
                 if (start.state() != QProcess::NotRunning || targets.raised == 0) return;
                 inMenu.stop();
                 menu->setActiveAction(MenuBar1()->_Lookup("MenuQuit")->action());
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             inMenu.start(20);
             platform::Canvas& button = *frmMain()->imgButton(SkinButtonIndex::Menu);
             // Returns once the pop-up has gone.
             QTest::mouseClick(frmMain()->windowHandle(), Qt::LeftButton, {},
                               button.mapTo(frmMain(), button.rect().center()));
         }},
    };
    const fs::path first = testsupport::toneSong(songs.path(), "first.wav", 1.0);
    const fs::path second = testsupport::toneSong(songs.path(), "second one.wav", 1.0);
    for (const Meeting& meeting : meetings) {
        SCOPED_TRACE(meeting.what);
        // Stands for the program: writes the command line it was started with.
        const fs::path startedWith = songs / "started with";
        fs::remove(startedWith);
        const fs::path program = songs.write(
            "program", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" '" +
                           startedWith.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        targets.raised = 0;

        shell::StartupSteps steps = playerSteps();
        steps.program = program.string();
        QProcess start;
        start.setProgram(programPath());
        start.setArguments(
            {QString::fromStdString(first.string()), QString::fromStdString(second.string())});
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        QTimer once;
        QObject::connect(&once, &QTimer::timeout, [&] {
            if (!frmMain()->isVisible()) return;
            once.stop();
            meeting.meet(start, targets);
        });
        once.start(20);
        EXPECT_EQ(shell::RunPlayer(steps), 0);

        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start.exitCode(), 0);
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return fs::exists(startedWith); },
                                                    std::chrono::milliseconds(kProcessLimit)));
        std::ifstream in(startedWith);
        const std::string args{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(args, first.string() + "\n" + second.string() + "\n");
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

}  // namespace
