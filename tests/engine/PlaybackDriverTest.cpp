// The loop and level-meter drivers against a fake main window and playlist,
// with a real player (offline) holding a fake song.

#include <gtest/gtest.h>

#include <QPointer>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "engine/loopThread.h"
#include "engine/playThread.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/TrainerScope.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

// Records what a driver does to the window: label writes, playhead fractions, pauses and meter
// levels. The offline player moves only where a test sets it.
class FakeWindow : public engine::PlaybackWindow {
  public:
    MoviePlayer player{MoviePlayer::Output::Offline};
    std::string label = "00:00:00";
    int labelWrites = 0;
    std::vector<double> playheads;
    int pauses = 0;
    std::vector<std::pair<int, int>> levels;

    MoviePlayer& MoviePlayer1() override { return player; }
    std::string PositionLabelText() const override { return label; }
    void SetPositionLabelText(const std::string& text) override {
        label = text;
        ++labelWrites;
    }
    void ShowPlayhead(double fraction) override { playheads.push_back(fraction); }
    // Mirrors a real pause: it clears the play state and stops the player, so a pause also raises
    // one Stop event.
    void doPause() override {
        ++pauses;
        Trainer::intPlaying = 0;
        Trainer::intPlayType = PlayType::Stopped;
        player.Stop();
    }
    void updateVU(int left, int right) override { levels.emplace_back(left, right); }
};

// Logs each query's name in call order, so tests can check which queries run and in what sequence.
// By default row 0 of 3 is playing.
class FakePlaylist : public engine::PlaylistQueries {
  public:
    bool playing = true;
    int current = 0;
    int rows = 3;
    std::vector<std::string> asked;

    bool checkPlaylistPlaying() override {
        asked.push_back("checkPlaylistPlaying");
        return playing;
    }
    int getCurrentPlaying() override {
        asked.push_back("getCurrentPlaying");
        return current;
    }
    int ListCount() override {
        asked.push_back("ListCount");
        return rows;
    }
};

// SetUp loads a 2 s tone with marks at 0.5 and 1.0 and sets intPlaying, so each driver pass sees a
// play under way.
class DriverTest : public ::testing::Test {
  protected:
    testsupport::ScopedTrainer trainer{testsupport::ScopedTrainer::Start::StartValues};
    void SetUp() override {
        LoadSound(window.player, Tone(440, 2.0));
        Trainer::intPlaying = 1;
        Trainer::intSelStart = 0.5;
        Trainer::intSelEnd = 1.0;
    }

    FakeWindow window;
    FakePlaylist playlist;
};

// The outcome at the mark out. None leaves the position alone. LoopBack moves it to intSelStart.
// Stop gives one Stop event and no pause. Pause has the window pause.
enum class Act { None, LoopBack, Stop, Pause };

// Defaults are play-marks mode, no repeat, playlist shown, row 0 of 3 playing and the position on
// the mark out; each row overrides only what it names.
struct MarkOutCase {
    const char* name;
    int playType = PlayType::PlayMarks;
    int repeat = 0;
    int playlistShown = 1;
    bool rowPlaying = true;
    bool moving = false;
    int currentRow = 0;
    double position = 1.0;  // the mark out
    Act expected;
};

class LoopDecisionTest : public DriverTest, public ::testing::WithParamInterface<MarkOutCase> {};

TEST_P(LoopDecisionTest, ActsAtTheMarkOutAsThePlayModeAndPlaylistSay) {
    const MarkOutCase c = GetParam();
    Trainer::intPlayType = c.playType;
    Trainer::intRepeat = c.repeat;
    Trainer::intPlaylist = c.playlistShown;
    Trainer::boolMovingPlaylist = c.moving;
    playlist.playing = c.rowPlaying;
    playlist.current = c.currentRow;
    window.player.SetPosition(c.position);
    StopCounter stops(window.player);

    // A single pass is enough for the decision; a true result means the driver keeps running.
    engine::loopThread driver(window, playlist);
    EXPECT_TRUE(driver.Pass());

    const int stopEvents = stops.Count();
    switch (c.expected) {
        case Act::None:
            EXPECT_EQ(window.player.Position(), c.position);
            EXPECT_EQ(stopEvents, 0);
            EXPECT_EQ(window.pauses, 0);
            break;
        case Act::LoopBack:
            EXPECT_EQ(window.player.Position(), Trainer::intSelStart);
            EXPECT_EQ(stopEvents, 0);
            EXPECT_EQ(window.pauses, 0);
            break;
        case Act::Stop:
            EXPECT_EQ(stopEvents, 1);
            EXPECT_EQ(window.pauses, 0);
            EXPECT_EQ(Trainer::intPlaying, 1) << "the Stop event handler ends the play";
            break;
        case Act::Pause:
            EXPECT_EQ(window.pauses, 1);
            EXPECT_EQ(stopEvents, 1);
            break;
    }
}

// Repeat loops back even past the mark out (1.3 > 1.0). Without repeat, a shown playlist with row
// 0 of 3 playing and no pending move only stops, leaving the next row to the Stop event. Row 2 is
// the last of 3, so that row pauses. At 0.99 nothing happens. Play mode ignores the marks even
// with repeat.
INSTANTIATE_TEST_SUITE_P(
    Table, LoopDecisionTest,
    ::testing::Values(
        MarkOutCase{.name = "RepeatAtTheMarkOut",
                    .repeat = 1,
                    .playlistShown = 0,
                    .rowPlaying = false,
                    .currentRow = -1,
                    .expected = Act::LoopBack},
        MarkOutCase{.name = "RepeatPastTheMarkOut",
                    .repeat = 1,
                    .position = 1.3,
                    .expected = Act::LoopBack},
        MarkOutCase{.name = "NextRowWaits", .expected = Act::Stop},
        MarkOutCase{.name = "LastRow", .currentRow = 2, .expected = Act::Pause},
        MarkOutCase{.name = "PlaylistHidden", .playlistShown = 0, .expected = Act::Pause},
        MarkOutCase{
            .name = "NoPlayingRow", .rowPlaying = false, .currentRow = -1, .expected = Act::Pause},
        MarkOutCase{.name = "MovePending", .moving = true, .expected = Act::Pause},
        MarkOutCase{
            .name = "BeforeTheMarkOut", .repeat = 1, .position = 0.99, .expected = Act::None},
        MarkOutCase{.name = "PlayModeIgnoresMarks",
                    .playType = PlayType::Play,
                    .position = 1.5,
                    .expected = Act::None},
        MarkOutCase{.name = "PlayModeWithRepeat",
                    .playType = PlayType::Play,
                    .repeat = 1,
                    .playlistShown = 0,
                    .rowPlaying = false,
                    .currentRow = -1,
                    .position = 1.5,
                    .expected = Act::None}),
    [](const auto& info) { return std::string(info.param.name); });

// The playlist checks short-circuit in a fixed order: shown, row playing, move pending, then the
// current row against the count.
TEST_F(DriverTest, PlaylistQueriesStopAtTheFirstThatFails) {
    window.player.SetPosition(1.0);
    struct Case {
        int playlistShown;
        bool rowPlaying, moving;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {0, true, false, {}},
        {1, false, false, {"checkPlaylistPlaying"}},
        {1, true, true, {"checkPlaylistPlaying"}},
        {1, true, false, {"checkPlaylistPlaying", "getCurrentPlaying", "ListCount"}},
    };
    for (const Case& c : cases) {
        // Reset on each case because a pause in the case before clears it.
        Trainer::intPlaying = 1;
        Trainer::intPlayType = PlayType::PlayMarks;  // a pause clears it
        Trainer::intPlaylist = c.playlistShown;
        Trainer::boolMovingPlaylist = c.moving;
        playlist.playing = c.rowPlaying;
        playlist.asked.clear();
        engine::loopThread(window, playlist).Pass();
        EXPECT_EQ(playlist.asked, c.asked);
    }
}

// While playing, the label is written only when the whole second changes, but the playhead is sent
// on every pass: 1.5 of 2.0 s gives 0.75.
TEST_F(DriverTest, LabelShowsWholeSecondsWhilePlayingAndTheExactPositionAtTheEnd) {
    Trainer::intPlayType = PlayType::Play;
    engine::loopThread driver(window, playlist);
    window.player.SetPosition(1.2);
    EXPECT_TRUE(driver.Pass());
    EXPECT_EQ(window.label, "00:00:01.00");
    window.player.SetPosition(1.5);
    EXPECT_TRUE(driver.Pass());
    EXPECT_EQ(window.labelWrites, 1) << "the same second is not written again";
    ASSERT_EQ(window.playheads.size(), 2u);
    EXPECT_DOUBLE_EQ(window.playheads[1], 1.5 / window.player.Duration());

    // The pass after the stop writes the exact position once, sends no playhead, and returns
    // false.
    Trainer::intPlaying = 0;
    EXPECT_FALSE(driver.Pass()) << "the first pass after the stop ends the driver";
    EXPECT_EQ(window.label, "00:00:01.12");
    EXPECT_EQ(window.playheads.size(), 2u);
}

// Only sound tracks are metered; the "vide" track is skipped and the first sound track is read.
TEST_F(DriverTest, TheMeterDriverReadsTheFirstSoundTrackAndSwitchesOnTheOthersAtTheEnd) {
    auto movie = std::static_pointer_cast<FakeMovie>(window.player.Movie());
    auto video = std::make_shared<FakeTrack>("vide");
    auto first = std::make_shared<FakeTrack>();
    auto second = std::make_shared<FakeTrack>();
    movie->SetTracks({video, first, second});
    first->soundControls()->levelLeft = 200;
    first->soundControls()->levelRight = 100;

    engine::playThread driver(window);
    EXPECT_TRUE(driver.Pass());
    EXPECT_TRUE(first->SoundLevelMeteringEnabled());
    EXPECT_FALSE(second->SoundLevelMeteringEnabled());
    EXPECT_FALSE(video->SoundLevelMeteringEnabled());
    ASSERT_EQ(window.levels.size(), 1u);
    EXPECT_EQ(window.levels[0], std::make_pair(200, 100));

    // A failed reading skips the update but the driver keeps running.
    first->SetSoundLevelMeteringEnabled(false);  // the reading fails: skipped
    EXPECT_TRUE(driver.Pass());
    EXPECT_EQ(window.levels.size(), 1u);

    // At the end metering is switched on for the other sound tracks, but they are never read.
    Trainer::intPlaying = 0;
    EXPECT_FALSE(driver.Pass());
    EXPECT_TRUE(second->SoundLevelMeteringEnabled()) << "switched on, never read";
    EXPECT_EQ(window.levels.size(), 1u);
}

// With no sound track, or no movie at all, the first pass ends the meter driver and reports no
// level.
TEST_F(DriverTest, TheMeterDriverEndsAtOnceWithoutASoundTrackOrSong) {
    auto movie = std::static_pointer_cast<FakeMovie>(window.player.Movie());
    movie->SetTracks({std::make_shared<FakeTrack>("vide")});
    EXPECT_FALSE(engine::playThread(window).Pass());
    window.player.SetMovie(nullptr);
    EXPECT_FALSE(engine::playThread(window).Pass());
    EXPECT_TRUE(window.levels.empty());
}

// Started drivers run from the event loop and delete themselves, so QPointer turns null when one
// ends. A new loop driver ends the older one, while the meter driver of the other kind keeps
// running.
TEST_F(DriverTest, StartedDriversRunOnTheirTimerAndOnlyTheNewestOfAKind) {
    Trainer::intPlayType = PlayType::Play;
    Trainer::intVURes = 10;
    QPointer<engine::loopThread> older = engine::loopThread::Start(window, playlist);
    QPointer<engine::playThread> meter = engine::playThread::Start(window);
    QPointer<engine::loopThread> newer = engine::loopThread::Start(window, playlist);
    EXPECT_TRUE(ProcessEventsUntil([&] { return older.isNull(); }, testsupport::kWaitLimit))
        << "a newer loop driver ends the older one";
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return window.levels.size() >= 3; }, testsupport::kWaitLimit));
    EXPECT_TRUE(newer && newer->IsRunning());
    EXPECT_TRUE(meter && meter->IsRunning());

    Trainer::intPlaying = 0;
    EXPECT_TRUE(ProcessEventsUntil([&] { return newer.isNull() && meter.isNull(); },
                                   testsupport::kWaitLimit))
        << "both end themselves after the stop";
}

}  // namespace
