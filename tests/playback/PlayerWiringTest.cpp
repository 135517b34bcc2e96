// The song player inside the main window: its Stop event, the playback
// drivers on the window's own label and strip, seeking from the strip, and
// the players let go when the window closes.

#include <gtest/gtest.h>

#include <QTimer>
#include <memory>

#include "engine/Trainer.h"
#include "engine/loopThread.h"
#include "mainwindow/frmMain.h"
#include "platform/media/Movie.h"
#include "playback/MainWindowPlaybackPorts.h"
#include "playlist/playlist.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadNames.h"
#include "tests/support/TrainerScope.h"
#include "tests/support/WidgetInput.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a constructed main window whose song player holds a freshly encoded 4-second
// stereo tone. SetUp processes Qt events until the player reports ready, and any failed step there
// aborts the test.
class PlayerWiring : public ::testing::Test, testsupport::WithQtApp {
  protected:
    testsupport::ScopedTrainer trainer{testsupport::ScopedTrainer::Start::StartValues};
    void SetUp() override {
        window = std::make_unique<frmMainWindow>();
        window->Construct();
        auto path = songs / "tone.wav";
        // The 4-second length is what the tests divide by: 1.5 s is 0.375 of the song, and three
        // quarters of the strip is 3 s.
        testsupport::encodeSong(path, testsupport::SongFormat::Wav, 4.0, 2, 44100, 440.0);
        movie = platform::Movie::Open(platform::FolderItem(path));
        ASSERT_TRUE(movie);
        ASSERT_TRUE(player().SetMovie(movie));
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return player().IsReady(); },
                                                    testsupport::kWaitLimit));
    }
    // Clears the playing flag and stops the player while the window, and so player(), still
    // exists.
    void TearDown() override {
        Trainer::intPlaying = 0;
        player().Stop();
        window.reset();
    }
    // Valid only while window holds a window, which is why the playlist test builds a new one for
    // TearDown.
    platform::MoviePlayer& player() { return window->MoviePlayer1->player(); }

    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder songs;
    std::unique_ptr<frmMainWindow> window;
    std::shared_ptr<platform::Movie> movie;
};

TEST_F(PlayerWiring, StopReachesTheWindowsHandlerThroughItsBinding) {
    int stops = 0;
    QObject::connect(&player(), &platform::MoviePlayer::Stopped, [&] { ++stops; });
    // Stop is the only event the window binds.
    EXPECT_EQ(window->MoviePlayer1->BoundEvents(), std::vector<std::string>{"Stop"});
    player().Play();
    player().Stop();
    // The Stopped signal can arrive through the event loop, so the wait processes events.
    EXPECT_TRUE(
        testsupport::ProcessEventsUntil([&] { return stops == 1; }, testsupport::kWaitLimit));
    // A stop leaves the movie loaded, unlike closing the window below.
    EXPECT_TRUE(window->MoviePlayer1->HasMovie());
}

// The wiring, on a held position so that a late driver sees the same place.
TEST_F(PlayerWiring, LoopDriverMovesTheWindowsLabelAndPlayhead) {
    MainWindowPlaybackPorts ports(*window);
    PlaylistDriverQueries queries(*window);
    Trainer::intPlaying = 1;
    Trainer::intPlayType = PlayType::Play;
    // The position is held, so whenever the driver runs it reads the same 1.5 s.
    player().SetPosition(1.5);
    engine::loopThread::Start(ports, queries);
    // While playing, the label drops the fraction: 1.5 s reads 00:00:01.00.
    EXPECT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return window->labPosition->Text() == "00:00:01.00"; }, testsupport::kWaitLimit))
        << window->labPosition->Text();
    // The playhead is the position over the duration: 1.5 / 4 = 0.375.
    EXPECT_DOUBLE_EQ(window->WaveformCanvas1->pointerPercentage, 1.5 / player().Duration());
    // After the stop the label shows the exact position, frames included.
    Trainer::intPlaying = 0;
    EXPECT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return window->labPosition->Text() == "00:00:01.12"; }, testsupport::kWaitLimit))
        << window->labPosition->Text();
}

TEST_F(PlayerWiring, PressOnTheStripSeeksTheSongPlayer) {
    // What a load leaves in the strip: the hidden waveform player and a picture.
    WaveformCanvas& view = *window->WaveformCanvas1;
    // The strip draws the hidden waveform player and an 836-pixel picture over its whole range,
    // yet a press seeks the song player.
    view.myPlayer = window->MoviePlayerW;
    view.mPicture = std::make_shared<platform::Picture>(836, 44);
    view.DrawStart = 0;
    view.DrawEnd = 836;
    QWidget& strip = *window->WaveformCanvas1->widget();
    // A press and release at three quarters of the width seeks to 0.75 × 4 s = 3.0 s, within 0.1
    // s.
    testsupport::Press(strip, QPoint(strip.width() * 3 / 4, strip.height() / 2));
    testsupport::Release(strip, QPoint(strip.width() * 3 / 4, strip.height() / 2));
    EXPECT_NEAR(player().Position(), 3.0, 0.1);
}

TEST_F(PlayerWiring, ClosingTheWindowStopsAndUnloadsBothPlayers) {
    // A playlist song that is not the last one plays.
    Trainer::intPlaylist = 1;
    window->lstPlaylist->AddRow("a");
    window->lstPlaylist->AddRow("b");
    window->lstPlaylist->SetCell(0, 2, "*");
    player().Play();
    Trainer::intPlaying = 1;
    Trainer::intPlayType = 1;
    // Waits until both sound output threads, the feeder and the device, are running.
    ASSERT_TRUE(testsupport::ProcessEventsUntil(
        [] { return testsupport::SoundOutputThreads() == 2; }, testsupport::kWaitLimit))
        << "the feeder and the device";
    window->close();
    EXPECT_FALSE(player().IsPlaying());
    EXPECT_FALSE(window->MoviePlayer1->HasMovie());
    EXPECT_EQ(window->MoviePlayerW->Movie(), nullptr);
    // Closing is a stop by the user, so the playlist does not move on.
    EXPECT_FALSE(Trainer::boolMovingPlaylist) << "a stop by the user: no playlist advance";
    EXPECT_EQ(testsupport::SoundOutputThreads(), 0) << "the sound output's threads end with it";
}

// The playlist reads the window's own list, and forgets it with the window.
TEST_F(PlayerWiring, PlaylistQueriesReadTheWindowsList) {
    PlaylistDriverQueries queries(*window);
    platform::ListBox& list = *window->lstPlaylist;
    // An empty list has no playing row.
    EXPECT_EQ(queries.getCurrentPlaying(), -1);
    EXPECT_FALSE(queries.checkPlaylistPlaying());
    for (const char* song : {"a", "b", "c"}) list.AddRow(song);
    // The "*" in column 2 marks row 1 as playing.
    list.SetCell(1, 2, "*");
    EXPECT_EQ(queries.getCurrentPlaying(), 1);
    EXPECT_TRUE(queries.checkPlaylistPlaying());
    EXPECT_EQ(queries.ListCount(), 3);

    // With the window gone, the free playlist functions find no list.
    window.reset();
    EXPECT_EQ(playlist::getCurrentPlaying(), -1) << "no list once the window is gone";
    EXPECT_FALSE(playlist::checkPlaylistPlaying());
    // A new window, so that the player() call in TearDown has one to reach.
    window = std::make_unique<frmMainWindow>();
    window->Construct();
}

}  // namespace
