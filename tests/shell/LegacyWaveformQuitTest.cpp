// A quit made while the legacy waveform creation runs behind its
// "Generating waveform..." dialog, through the program itself: Ctrl+Q in the
// dialog, Quit in the Menu button's menu and the main window's close button
// end the program with its saves, the creation told to stop and not waited
// for. The creation is held inside the read it is in (as a call of FFmpeg's
// that does not return soon) until the program has ended, so that the quit
// surely lands while it runs. The close button is the window manager's: that
// player runs in a process of its own on an X server of the test's, this
// test program started again for the one test below that plays it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/PlayerConstants.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "shell/DefaultView.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/ForwardingDecoder.h"
#include "tests/support/ForwardingMovie.h"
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
using HoldClock = std::chrono::steady_clock;

// Starting the program under a sanitizer on a busy machine takes a while; the
// limit costs time only when a test fails.
constexpr auto kLegacyQuitLimit = 120s;
// The legacy creation asks for the song's sound in mono; the player, in stereo.
constexpr int kCreationChannels = 1;
constexpr char kCreationLabel[] = "Generating waveform...";

// What the creation's decoders and the test share.
struct CreationReads {
    std::atomic<bool> inRead{false};  // a worker is inside the held read
    std::atomic<bool> released{false};
    std::atomic<int> reads{0};
    std::atomic<int> decoders{0};  // alive: their worker holds them
};

// The creation's decoder, whose first read waits until it is released.
class HeldCreationDecoder : public testsupport::ForwardingDecoder {
  public:
    HeldCreationDecoder(std::unique_ptr<platform::AudioDecoder> decoder,
                        std::shared_ptr<CreationReads> reads)
        : ForwardingDecoder(std::move(decoder)), reads_(std::move(reads)) {
        ++reads_->decoders;
    }
    ~HeldCreationDecoder() override { --reads_->decoders; }

    std::size_t Read(float* out, std::size_t maxFrames) override {
        if (reads_->reads.fetch_add(1) == 0) {
            reads_->inRead = true;
            // Not for ever where a test fails.
            const auto giveUp = HoldClock::now() + kLegacyQuitLimit;
            while (!reads_->released.load() && HoldClock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
        }
        return decoder_->Read(out, maxFrames);
    }

  private:
    const std::shared_ptr<CreationReads> reads_;
};

// The movie the program opened, but for the creation's decoder.
class HeldCreationMovie : public testsupport::ForwardingMovie {
  public:
    HeldCreationMovie(std::shared_ptr<platform::Movie> movie, std::shared_ptr<CreationReads> reads)
        : ForwardingMovie(std::move(movie)), reads_(std::move(reads)) {}

    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override {
        std::unique_ptr<platform::AudioDecoder> decoder =
            movie_->OpenDecoder(channels, rate, reason);
        if (!decoder || channels != kCreationChannels) return decoder;
        return std::make_unique<HeldCreationDecoder>(std::move(decoder), reads_);
    }

  private:
    const std::shared_ptr<CreationReads> reads_;
};

// While it lives, the legacy creation of song waits in its first read until
// release().
class HeldCreation {
  public:
    explicit HeldCreation(fs::path song) {
        platform::SetMovieOpenHook(
            [reads = reads_, song = std::move(song)](
                std::shared_ptr<platform::Movie> movie) -> std::shared_ptr<platform::Movie> {
                if (movie->File().path() != song) return movie;
                return std::make_shared<HeldCreationMovie>(std::move(movie), reads);
            });
    }
    ~HeldCreation() {
        platform::SetMovieOpenHook({});
        release();
    }
    HeldCreation(const HeldCreation&) = delete;
    HeldCreation& operator=(const HeldCreation&) = delete;

    bool inRead() const { return reads_->inRead.load(); }
    void release() { reads_->released.store(true); }
    bool released() const { return reads_->released.load(); }
    int reads() const { return reads_->reads.load(); }
    // Every creation's worker has let its decoder go (it has ended).
    bool workersGone() const { return reads_->decoders.load() == 0; }

  private:
    std::shared_ptr<CreationReads> reads_ = std::make_shared<CreationReads>();
};

// The creation's progress dialog, shown or not yet; nullptr when none runs.
QProgressDialog* creationDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(w);
        if (dialog && dialog->labelText() == kCreationLabel) return dialog;
    }
    return nullptr;
}

// The dialog shows and blocks the program's windows.
bool creationDialogBlocks() {
    QProgressDialog* dialog = creationDialog();
    return dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog;
}

shell::StartupSteps legacyQuitSteps(AppTargets& targets, const fs::path& song) {
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents = {song.string()};
    return steps;
}

// What the process that plays the player for the close button is told: the
// song it opens; and the lines it says once its creation is held behind the
// dialog and once it has ended.
constexpr char kHeldPlayerSong[] = "PRACTELLO_TEST_HELD_CREATION_SONG";
constexpr char kHeldLine[] = "the creation is held behind its dialog";
constexpr char kEndedLine[] =
    "the player ended with status 0 while its creation was held; the creation read no further "
    "and its worker ended";

// How a player ended: its status, whether its creation was still held then,
// the reads the creation made (at most the one it was in when told to stop)
// and whether its worker ended.
struct LegacyQuitEnd {
    int status = -1;
    bool whileHeld = false;
    int reads = 0;
    bool workerEnded = false;
};

// Runs the program on song with its creation held, as its start runs it;
// quit is asked on every turn of the event loop while the creation's dialog
// exists, until it has quit (true). Where the program does not end, the
// creation is let go and the window closed once it has ended.
LegacyQuitEnd runHeldPlayer(AppTargets& targets, const fs::path& song,
                            const std::function<bool(const HeldCreation&)>& quit) {
    HeldCreation held(song);
    LegacyQuitEnd end;
    {
        QObject watch;
        bool quitMade = false;
        auto* turn = new QTimer(&watch);
        QObject::connect(turn, &QTimer::timeout, [&] {
            if (!quitMade && creationDialog()) quitMade = quit(held);
        });
        turn->start(10);
        QTimer::singleShot(kLegacyQuitLimit, &watch, [&] {
            ADD_FAILURE() << (quitMade ? "the program did not end" : "no quit was made");
            held.release();
            QObject::connect(turn, &QTimer::timeout, [] {
                if (!creationDialog()) frmMain()->close();
            });
        });
        end.status = shell::RunPlayer(legacyQuitSteps(targets, song));
        end.whileHeld = !held.released();
    }
    held.release();
    end.workerEnded = testsupport::ProcessEventsUntil([&] { return held.workersGone(); },
                                                      std::chrono::milliseconds(kLegacyQuitLimit));
    end.reads = held.reads();
    return end;
}

// The player for the close button, run in a process of its own on the X
// server the test gives it: it says when its creation is held behind the
// dialog, and how it ended.
TEST(LegacyWaveformQuitPlayer, DISABLED_HeldCreation) {
    const char* song = std::getenv(kHeldPlayerSong);
    if (!song) GTEST_SKIP() << "the player of the test below, run in a process of its own";
    testsupport::ensureQtApp();
    testsupport::ScopedDialogs dialogs;
    QuietTargets targets;
    const LegacyQuitEnd end = runHeldPlayer(targets, song, [](const HeldCreation& held) {
        if (!creationDialogBlocks() || !held.inRead()) return false;
        std::printf("%s\n", kHeldLine);
        std::fflush(stdout);
        return true;
    });
    if (end.status == 0 && end.whileHeld && end.reads <= 1 && end.workerEnded) {
        std::printf("%s\n", kEndedLine);
    } else {
        std::printf(
            "the player ended with status %d, creation held: %d, reads: %d, worker ended: %d\n",
            end.status, end.whileHeld, end.reads, end.workerEnded);
    }
    for (const std::string& message : dialogs.messages)
        std::printf("message: %s\n", message.c_str());
    std::fflush(stdout);
}

// The legacy creation chosen in the preferences (nothing else in them), an
// empty waveform cache, a folder of songs.
class LegacyWaveformQuit : public testing::Test {
  protected:
    LegacyWaveformQuit() {
        testsupport::ensureQtApp();
        fs::create_directories(supportFolder());
        std::ofstream(preferencesFile()) << "[NewWave]\n0\n\n";
    }

    fs::path supportFolder() const { return support.dataHome() / "Practello"; }
    fs::path preferencesFile() const { return supportFolder() / "Practello.dat"; }
    std::string savedPreference(const std::string& key) const {
        return modReusableMethods::loadFromIni(platform::FolderItem(preferencesFile()), key);
    }
    // The program's end saved its preferences (all of them, the legacy
    // choice kept) and its playlist.
    void expectSaved() const {
        EXPECT_EQ(savedPreference("NewWave"), "0");
        EXPECT_EQ(savedPreference("NewWaveTimeout"), "60000") << "the preferences were saved";
        EXPECT_TRUE(fs::exists(supportFolder() / "Playlist.prplaylist"))
            << "the playlist was saved";
    }
    // The program ended at its quit, not waiting for the creation's read,
    // and the creation read no further (none more once that read returned).
    static void expectEndedAtTheQuit(const LegacyQuitEnd& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_TRUE(end.whileHeld) << "the end waited for the creation";
        EXPECT_LE(end.reads, 1) << "the creation was not told to stop";
        EXPECT_TRUE(end.workerEnded);
    }

    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder runtime;
    const testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    QuietTargets targets;
    const fs::path song = testsupport::toneSong(songs.path(), "song.wav", 2.0);
};

// Ctrl+Q typed in the dialog, which holds the keyboard while it shows.
TEST_F(LegacyWaveformQuit, CtrlQInTheGeneratingDialogEndsTheProgramWithItsSaves) {
    const LegacyQuitEnd end = runHeldPlayer(targets, song, [](const HeldCreation& held) {
        QProgressDialog* dialog = creationDialog();
        if (!creationDialogBlocks() || QApplication::activeWindow() != dialog || !held.inRead())
            return false;
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        return true;
    });
    expectEndedAtTheQuit(end);
    expectSaved();
    EXPECT_TRUE(dialogs.messages.empty());
}

// Quit chosen in the Menu button's menu as soon as the creation has started,
// before its dialog shows (until then the window takes clicks). A turn of
// the loop comes before the dialog's own delay is up: that timer was
// started after this test's.
TEST_F(LegacyWaveformQuit, QuitInTheMenuButtonsMenuBeforeTheDialogShowsEndsTheProgram) {
    bool dialogShown = true;
    const LegacyQuitEnd end = runHeldPlayer(targets, song, [&](const HeldCreation&) {
        dialogShown = creationDialog()->isVisible();
        frmMainWindow& window = *frmMain();
        const platform::Canvas& button = *window.imgButton(SkinButtonIndex::Menu);
        const QPoint at = button.mapTo(&window, button.rect().center());
        QTimer choose;
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            choose.stop();
            menu->setActiveAction(MenuBar1()->_Lookup("MenuQuit")->action());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        choose.start(0);
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
        return true;
    });
    EXPECT_FALSE(dialogShown);
    expectEndedAtTheQuit(end);
    expectSaved();
}

// Under a window manager, a click on the main window's close button while
// the dialog shows (Qt drops a close request to a window that a modal dialog
// blocks).
TEST_F(LegacyWaveformQuit, TheMainWindowsCloseButtonEndsTheProgramWithItsSaves) {
    const testsupport::ManagedDisplay x;
    if (!x.missing().empty()) GTEST_SKIP() << x.missing();
    testsupport::RootWatcher root(x.display());
    ASSERT_TRUE(root.connected());

    QProcess player;
    QProcessEnvironment env = testsupport::EnvironmentForOwnRun();
    env.insert(kHeldPlayerSong, QString::fromStdString(song.string()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(x.display()));
    testsupport::StartOwnRun(player, "LegacyWaveformQuitPlayer.DISABLED_HeldCreation", env);

    QByteArray said;
    ASSERT_TRUE(testsupport::ReadUntilSaid(player, kHeldLine, kLegacyQuitLimit, said))
        << said.toStdString();

    // The main window: the taller of the player's two.
    xcb_window_t main = XCB_WINDOW_NONE;
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
            std::vector<xcb_window_t> windows;
            for (xcb_window_t w : root.stacking()) {
                if (root.processOf(w) == player.processId()) windows.push_back(w);
            }
            if (windows.size() < 2) return false;
            main = windows.front();
            for (xcb_window_t w : windows) {
                if (root.heightOf(w) > root.heightOf(main)) main = w;
            }
            return true;
        },
        std::chrono::milliseconds(kLegacyQuitLimit)));
    const std::optional<testsupport::RootWatcher::Frame> frame = root.frameOf(main);
    ASSERT_TRUE(frame);
    // The window manager's close button ends the title bar on the right.
    const int buttonX = frame->x + frame->width - frame->titleHeight / 2;
    const int buttonY = frame->y + frame->titleHeight / 2;
    ASSERT_TRUE(
        x.xdotool({"mousemove", QString::number(buttonX), QString::number(buttonY), "click", "1"}));

    ASSERT_TRUE(player.waitForFinished(
        static_cast<int>(std::chrono::milliseconds(kLegacyQuitLimit).count())))
        << "the program did not end at its close button";
    said += player.readAll();
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(player.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(kEndedLine)) << said.toStdString();
    EXPECT_FALSE(said.contains("message:")) << said.toStdString();
    expectSaved();
}

}  // namespace
