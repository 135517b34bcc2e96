// The transport verbs from every state, the end of play with repeat, the
// automatic move to the next playlist row and what cancels it, and Play
// Marks on a real song with and without repeat.

#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/PlayerConstants.h"
#include "playlist/playlist.h"
#include "tests/playback/SongWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/ScopedDialogs.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessEventsUntil;

// The marks used by the transport table lie before 2.5 s, where every case starts.
constexpr double kMarkIn = 1.0, kMarkOut = 2.0;

// Returns the wall-clock seconds since start, used as the slack for how far a playing song may
// move.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class From { Stopped, Playing, Reversing, PlayingMarks };
enum class Verb { Play, Reverse, Marks, Pause };
enum class Where { Unmoved, MarkIn };

// One row of the transport table: the state entered, the verb run, the expected Trainer state,
// whether the player plays only the selection, and where its position must be.
struct TransportCase {
    const char* name;
    From from;
    Verb verb;
    int playing, playType, reverse;  // the state after the verb
    bool playsSelectionOnly;
    Where position;
};

class TransportTable : public SongWindowTest, public ::testing::WithParamInterface<TransportCase> {
  protected:
    // Loads a four-second song with marks at 1 s and 2 s. intCleared is set to 1 instead of the
    // load's 0, which goes with no marks.
    void SetUp() override {
        SongWindowTest::SetUp();
        loadSong(4.0);
        Trainer::intSelStart = kMarkIn;
        Trainer::intSelEnd = kMarkOut;
        Trainer::intCleared = 1;
    }
    void enter(From from) {
        // 2.5 s lies past the mark out, so a verb that starts from the mark in moves visibly, and
        // one that keeps the position stays near 2.5.
        player().SetPosition(2.5);
        switch (from) {
            case From::Stopped:
                break;
            case From::Playing:
                window->doPlay();
                break;
            case From::Reversing:
                window->doReverse();
                break;
            case From::PlayingMarks:
                window->doMarks();
                break;
        }
    }
    void run(Verb verb) {
        switch (verb) {
            case Verb::Play:
                window->doPlay();
                break;
            case Verb::Reverse:
                window->doReverse();
                break;
            case Verb::Marks:
                window->doMarks();
                break;
            case Verb::Pause:
                // Set first, as a click on the Pause button would, so the check below can see the
                // Stop event clear it.
                Trainer::boolPauseClicked = true;
                window->doPause();
                break;
        }
    }
};

TEST_P(TransportTable, LeavesTheStateThePlayerAndThePosition) {
    const TransportCase c = GetParam();
    enter(c.from);
    // Timed before the verb, so the slack below covers all the play since then.
    const auto start = std::chrono::steady_clock::now();
    const double before = player().Position();
    run(c.verb);

    EXPECT_EQ(Trainer::intPlaying, c.playing);
    EXPECT_EQ(Trainer::intPlayType, c.playType);
    EXPECT_EQ(Trainer::intReverse, c.reverse);
    EXPECT_EQ(player().IsPlaying(), c.playing == 1);
    if (c.playing == 1) {
        // The sign of the rate follows the reverse flag, even when the verb changes direction.
        EXPECT_EQ(player().Rate(), c.reverse == 1 ? -1.0 : 1.0) << "rate set before the start";
    }
    EXPECT_EQ(player().PlaySelectionMBS(), c.playsSelectionOnly);
    // A playing song moves on at most as far as the time that passed, read
    // after the position.
    const double now = player().Position();
    const double passed = SecondsSince(start);
    if (c.position == Where::MarkIn) {
        // Allows 50 ms on each side of the jump to the mark in.
        EXPECT_GE(now, kMarkIn - 0.05);
        EXPECT_LE(now, kMarkIn + passed + 0.05) << "from the mark in";
    } else {
        EXPECT_NEAR(now, before, passed + 0.05) << "on from where it stood";
    }
    if (c.verb == Verb::Pause) {
        EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1) << "the Stop event lights Pause";
        EXPECT_EQ(window->Timer1->Mode(), platform::Timer::kMultiple) << "the lights fall";
        EXPECT_FALSE(Trainer::boolPauseClicked) << "the Stop event clears it";
    }
}

// Short names for the table's position column.
constexpr Where U = Where::Unmoved, M = Where::MarkIn;
// Marks always ends at play type 2, playing the selection only, from the mark in. Play and Reverse
// end at type 1 from where they stood. Pause ends at type 0; from Reversing it keeps intReverse at
// 1, and from PlayingMarks it keeps selection-only play.
INSTANTIATE_TEST_SUITE_P(
    FromEveryState, TransportTable,
    ::testing::Values(
        TransportCase{"StoppedPlay", From::Stopped, Verb::Play, 1, 1, 0, false, U},
        TransportCase{"StoppedReverse", From::Stopped, Verb::Reverse, 1, 1, 1, false, U},
        TransportCase{"StoppedMarks", From::Stopped, Verb::Marks, 1, 2, 0, true, M},
        TransportCase{"StoppedPause", From::Stopped, Verb::Pause, 0, 0, 0, false, U},
        TransportCase{"PlayingPlay", From::Playing, Verb::Play, 1, 1, 0, false, U},
        TransportCase{"PlayingReverse", From::Playing, Verb::Reverse, 1, 1, 1, false, U},
        TransportCase{"PlayingMarks", From::Playing, Verb::Marks, 1, 2, 0, true, M},
        TransportCase{"PlayingPause", From::Playing, Verb::Pause, 0, 0, 0, false, U},
        TransportCase{"ReversingPlay", From::Reversing, Verb::Play, 1, 1, 0, false, U},
        TransportCase{"ReversingReverse", From::Reversing, Verb::Reverse, 1, 1, 1, false, U},
        TransportCase{"ReversingMarks", From::Reversing, Verb::Marks, 1, 2, 0, true, M},
        TransportCase{"ReversingPause", From::Reversing, Verb::Pause, 0, 0, 1, false, U},
        TransportCase{"MarksPlay", From::PlayingMarks, Verb::Play, 1, 1, 0, false, U},
        TransportCase{"MarksReverse", From::PlayingMarks, Verb::Reverse, 1, 1, 1, false, U},
        TransportCase{"MarksMarks", From::PlayingMarks, Verb::Marks, 1, 2, 0, true, M},
        TransportCase{"MarksPause", From::PlayingMarks, Verb::Pause, 0, 0, 0, true, U}),
    [](const auto& info) { return std::string(info.param.name); });

class Transport : public SongWindowTest {
  protected:
    // A 3.47 s song, so that its duration and the whole-second intLength of 3 differ.
    void SetUp() override {
        SongWindowTest::SetUp();
        loadSong(3.47);
    }
};

TEST_F(Transport, PlayMarksWithAMarkUnsetPlaysTheWholeSong) {
    // A negative mark in stands for an unset mark, so doMarks falls back to the whole song.
    Trainer::intSelStart = -1;
    window->updateScreen();
    window->doMarks();
    EXPECT_EQ(Trainer::intSelStart, 0);
    EXPECT_EQ(Trainer::intSelEnd, player().Duration());
    // 3.47 s truncated to whole seconds.
    EXPECT_EQ(Trainer::intLength, 3);
    EXPECT_EQ(Trainer::intCleared, 0);
    EXPECT_EQ(player().SelStart(), 0);
    EXPECT_EQ(player().SelLength(), player().Duration());
    // With intCleared at 0, the mark label shows the empty time.
    EXPECT_EQ(window->labSelStart->Text(), "--:--:--");
}

TEST_F(Transport, PlayAppliesTempoPitchAndVolumeFromFilesWithinRange) {
    struct Case {
        double speed;
        int reverse, pitch, volume;
        double rate, cents;
        int playerVolume;
    };
    // These are values as a file might hold them. The rate takes the speed's magnitude, clamped to
    // 0.2 to 2.0, and its sign from the reverse flag: -1.5 with reverse 0 plays at 1.5, and 7.0
    // reversed plays at -2.0. Pitch clamps to ±2400 cents and volume to 0 to 256.
    const Case cases[] = {
        {.speed = 0.8999999999999999,
         .reverse = 0,
         .pitch = 250,
         .volume = 128,
         .rate = 0.8999999999999999,
         .cents = 250,
         .playerVolume = 128},
        {.speed = 1.5,
         .reverse = 1,
         .pitch = -2400,
         .volume = 0,
         .rate = -1.5,
         .cents = -2400,
         .playerVolume = 0},
        {.speed = -1.5,
         .reverse = 0,
         .pitch = 99999,
         .volume = 1000,
         .rate = 1.5,
         .cents = 2400,
         .playerVolume = 256},
        {.speed = 7.0,
         .reverse = 1,
         .pitch = -2147483647,
         .volume = -5,
         .rate = -2.0,
         .cents = -2400,
         .playerVolume = 0},
        {.speed = 0.01,
         .reverse = 0,
         .pitch = 0,
         .volume = 256,
         .rate = 0.2,
         .cents = 0,
         .playerVolume = 256},
    };
    for (const Case& c : cases) {
        // Stops between cases, so playAudio starts each case from a stopped player at 1 s.
        Trainer::intPlaying = 0;
        player().Stop();
        player().SetPosition(1.0);
        Trainer::intSpeed = c.speed;
        Trainer::intPitch = c.pitch;
        Trainer::intVolume = c.volume;
        Trainer::intReverse = c.reverse;
        Trainer::intPlayType = 1;
        window->playAudio();
        EXPECT_TRUE(player().IsPlaying());
        EXPECT_EQ(player().Rate(), c.rate) << c.speed;
        EXPECT_EQ(movie->PitchMBS(), c.cents) << c.pitch;
        EXPECT_EQ(player().Volume(), c.playerVolume) << c.volume;
        EXPECT_EQ(Trainer::intSpeed, c.speed) << "the stored value stays as it was";
    }
}

TEST_F(Transport, NothingStartsWithoutASong) {
    player().SetMovie(nullptr);
    window->doPlay();
    window->doMarks();
    window->doReverse();
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_FALSE(player().IsPlaying());
}

TEST_F(Transport, ReverseWithRepeatStartsAgainFromTheExactEnd) {
    Trainer::intRepeat = 1;
    // Near the start, so reverse play reaches the beginning within a fraction of a second.
    player().SetPosition(0.2);
    // Where the play stands right after the window's Stop handler, connected
    // before this one, started it again: no clock between the two.
    double restartedAt = -1;
    QObject watcher;
    QObject::connect(&player(), &platform::MoviePlayer::Stopped, &watcher, [&] {
        if (restartedAt < 0 && player().IsPlaying()) restartedAt = player().Position();
    });
    window->doReverse();
    // Lights the Reverse button as a click would, so the check below can see whether the repeat
    // keeps it lit.
    window->highlightControl(SkinButtonIndex::Reverse);
    // Waits for the restart or for the player to stop, so a missing restart ends the wait early
    // instead of running out the 30 s.
    ASSERT_TRUE(ProcessEventsUntil([&] { return restartedAt >= 0 || !player().IsPlaying(); }, 30s));
    EXPECT_TRUE(player().IsPlaying());
    EXPECT_EQ(Trainer::intPlaying, 1);
    // A restart from intLength would stand at 3.0, while the song's true end of 3.47 s is above
    // 3.3.
    EXPECT_GT(restartedAt, 3.3) << "not from the whole-second length";
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Reverse], 1) << "a repeat keeps the lit button";
}

TEST_F(Transport, ForwardRepeatStartsAgainFromTheStart) {
    Trainer::intRepeat = 1;
    // 0.27 s before the 3.47 s end. A position back under 1.0 can only come from the restart.
    player().SetPosition(3.2);
    window->doPlay();
    ASSERT_TRUE(ProcessEventsUntil([&] { return player().Position() < 1.0; }, 30s));
    EXPECT_TRUE(player().IsPlaying());
    EXPECT_EQ(Trainer::intPlayType, 1);
}

TEST_F(Transport, TheEndOfTheSongWithoutRepeatStops) {
    player().SetPosition(3.2);
    window->doPlay();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Trainer::intPlaying == 0; }, 30s));
    EXPECT_EQ(Trainer::intPlayType, 1) << "an end keeps the play mode";
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1);
    EXPECT_EQ(window->Timer1->Mode(), platform::Timer::kMultiple);
    // The player stands exactly on the end, with nothing past it.
    EXPECT_EQ(player().Position(), player().Duration());
}

TEST_F(Transport, RepeatFollowsTheButtonAndTheEngineLoopsWithIt) {
    // The button state is set before each call, as a click would leave it, and both repeat and the
    // player's looping must follow it.
    Trainer::intButton[SkinButtonIndex::Repeat] = 1;
    window->doRepeat();
    EXPECT_EQ(Trainer::intRepeat, 1);
    EXPECT_TRUE(player().LoopSelection());
    Trainer::intButton[SkinButtonIndex::Repeat] = 0;
    window->doRepeat();
    EXPECT_EQ(Trainer::intRepeat, 0);
    EXPECT_FALSE(player().LoopSelection());
}

// The automatic move to the next playlist row, armed at the end of a
// playlist song and made when the lights are out.
class Advance : public Transport {
  protected:
    void SetUp() override {
        // The program's window (which the playlist's moves load into) is
        // made first, so that the playlist lives in the window under test.
        frmMain();
        Transport::SetUp();
        // Shows the playlist and marks row 0 as the playing one.
        Trainer::intPlaylist = 1;
        markPlayingRow(0);
    }
    std::string rowPath(int row) {
        return (songs / ("row" + std::to_string(row) + ".wav")).string();
    }
    // Three rows, one marked playing (-1: none), as when that row was
    // loaded. Their files are gone, so a move loads nothing.
    void markPlayingRow(int playing) {
        platform::ListBox& list = *window->lstPlaylist;
        list.DeleteAllRows();
        for (int row = 0; row < 3; ++row) {
            list.AddRow("song");
            // Column 1 holds the row's file path, and column 2 holds the playing mark.
            list.SetCell(row, 1, rowPath(row));
        }
        if (playing >= 0) list.SetCell(playing, 2, "*");
        // The state's current playlist file matches the marked row, or is empty when no row is
        // marked.
        Trainer::strPlaylistFile = playing >= 0 ? rowPath(playing) : "";
    }
    // The song ends by itself while it plays in this mode.
    void songEnds(int playType) {
        Trainer::intPlaying = 1;
        Trainer::intPlayType = playType;
        // Calls the window's Stop handler directly, as the end of the song would.
        window->MoviePlayer1_Stop();
    }
    bool armed() const { return Trainer::boolMovingPlaylist; }
    // Ticks of the falling timer from full meters until it goes off.
    int fall() {
        // Sets the meters to full at 25, so the fall takes its whole length.
        Trainer::intLastLeft = Trainer::intLastRight = 25;
        int ticks = 0;
        // Capped at 50 ticks, so a timer that never turns off ends the loop instead of hanging.
        while (window->Timer1->Mode() != platform::Timer::kOff && ticks < 50) {
            window->Timer1_Action();
            ++ticks;
        }
        return ticks;
    }
    // The kept state was handed to the move, which has ended.
    void expectMoved() {
        // After a move, the pending flag and the saved play state are all cleared.
        EXPECT_FALSE(Trainer::boolMovingPlaylist);
        EXPECT_EQ(Trainer::intSavePlaying, 0);
        EXPECT_EQ(Trainer::intSavePlayType, 0);
    }
    void expectCancelled() {
        // After a cancel, the same three values end cleared without a move.
        EXPECT_FALSE(Trainer::boolMovingPlaylist);
        EXPECT_EQ(Trainer::intSavePlaying, 0);
        EXPECT_EQ(Trainer::intSavePlayType, 0);
    }
};

TEST_F(Advance, ArmedOnlyWhenAllSixConditionsHold) {
    struct Case {
        const char* name;
        int playlist, playingRow, repeat;
        bool moving, pauseClicked, armed;
    };
    // AllHold arms. Each other row breaks one condition: the playlist hidden, no row playing,
    // repeat on, a move already pending, the playing row being the last, or a pause the user
    // clicked.
    const Case cases[] = {
        {"AllHold", 1, 0, 0, false, false, true},
        {"PlaylistHidden", 0, 0, 0, false, false, false},
        {"NoRowPlaying", 1, -1, 0, false, false, false},
        {"RepeatOn", 1, 0, 1, false, false, false},
        {"MovePending", 1, 0, 0, true, false, false},
        {"LastRow", 1, 2, 0, false, false, false},
        {"PausedByTheUser", 1, 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        markPlayingRow(c.playingRow);
        Trainer::intPlaylist = c.playlist;
        Trainer::intRepeat = c.repeat;
        Trainer::boolMovingPlaylist = c.moving;
        Trainer::boolPauseClicked = c.pauseClicked;
        Trainer::intPlaying = 1;
        Trainer::intPlayType = 2;
        // Stops the player, so its Stop signal reaches the window's handler, which decides whether
        // to arm.
        player().Stop();
        // A move that was already pending stays set, so the flag is expected true in that row too.
        EXPECT_EQ(Trainer::boolMovingPlaylist, c.armed || c.moving) << c.name;
        // When armed, the play type that ran, 2, is saved for the move.
        EXPECT_EQ(Trainer::intSavePlayType, c.armed ? 2 : 0) << c.name;
        EXPECT_FALSE(Trainer::boolPauseClicked) << c.name;
        // Clears what this row left, so the next row starts unarmed with the timer off.
        Trainer::boolMovingPlaylist = false;
        Trainer::intSavePlaying = Trainer::intSavePlayType = 0;
        window->Timer1->SetMode(platform::Timer::kOff);
    }
}

TEST_F(Advance, MadeWhenTheLightsAreOutInThePlayModeThatRan) {
    songEnds(2);
    ASSERT_TRUE(armed());
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1);
    EXPECT_EQ(fall(), 11) << "ten falling steps, the move at the eleventh tick";
    expectMoved();
}

TEST_F(Advance, APauseThatDoesNotSayItIsTheUsersMovesOnStopped) {
    Trainer::intPlaying = 1;
    Trainer::intPlayType = 1;
    // boolPauseClicked is left false, so this pause counts as an end and arms the move.
    window->doPause();
    ASSERT_TRUE(armed());
    fall();
    expectMoved();
}

TEST_F(Advance, CancelledByAPlayOrReverseOrLoadDuringTheFall) {
    struct Case {
        const char* name;
        void (*during)(frmMainWindow&, Advance&);
        bool timerRunsOn;
    };
    // Reverse is the only verb expected to turn the falling timer off. For the others, the fall is
    // run out to show the move stays cancelled.
    const Case cases[] = {
        {"Play", [](frmMainWindow& w, Advance&) { w.doPlay(); }, true},
        {"PlayMarks", [](frmMainWindow& w, Advance&) { w.doMarks(); }, true},
        {"Reverse", [](frmMainWindow& w, Advance&) { w.doReverse(); }, false},
        {"Load", [](frmMainWindow&, Advance& t) { t.loadSong(2.0); }, true},
    };
    for (const Case& c : cases) {
        songEnds(1);
        ASSERT_TRUE(armed()) << c.name;
        Trainer::intLastLeft = Trainer::intLastRight = 25;
        window->Timer1_Action();  // the fall has begun
        c.during(*window, *this);
        EXPECT_EQ(window->Timer1->Mode() != platform::Timer::kOff, c.timerRunsOn) << c.name;
        if (c.timerRunsOn) fall();
        expectCancelled();
        // A later end of a playlist song arms and moves again.
        Trainer::boolPauseClicked = true;
        window->doPause();
        window->Timer1->SetMode(platform::Timer::kOff);
        songEnds(1);
        EXPECT_TRUE(armed()) << c.name;
        fall();
        expectMoved();
        // Restores the rows and the playing mark for the next case.
        markPlayingRow(0);
    }
}

// A dialog the user opens during the fall runs its own event loop, in which
// the falling timer keeps ticking: no move may happen in there, and Save
// Loop writes the song it was asked for.
TEST_F(Advance, NoMoveInsideTheUsersSaveOrOpenDialog) {
    // Collects the message boxes shown, which are checked empty after each verb.
    testsupport::ScopedDialogs dialogs;
    // The next row's song is there, so a move would load it.
    testsupport::encodeSong(rowPath(1), testsupport::SongFormat::Wav, 1.0, 1, 44100, 440);
    const std::string song = (songs / "song1.wav").string();
    const std::filesystem::path loopFile = songs / "kept.practello";
    struct Case {
        const char* name;
        void (frmMainWindow::*verb)();
    };
    const Case cases[] = {
        {.name = "Save Loop", .verb = &frmMainWindow::doSave},
        {.name = "Load", .verb = &frmMainWindow::doLoad},
    };
    for (const Case& c : cases) {
        Trainer::fileMovie = platform::FolderItem(song);
        songEnds(1);
        ASSERT_TRUE(armed()) << c.name;
        // Both hooks run the whole fall inside the dialog, as its own event loop would. Save
        // answers with the loop file, and Open answers with an empty item.
        platform::dialogHooks().saveFile = [&](const platform::FileType&, const std::string&) {
            fall();
            return platform::FolderItem(loopFile);
        };
        platform::dialogHooks().openFile = [&] {
            fall();
            return platform::FolderItem();
        };
        (window.get()->*c.verb)();
        EXPECT_FALSE(armed()) << c.name;
        // No move happened, so row 0 is still the playing row.
        EXPECT_EQ(playlist::getCurrentPlaying(), 0) << c.name << ": the playing row stays";
        EXPECT_TRUE(dialogs.messages.empty()) << c.name << ": " << dialogs.messages.front();
        dialogs.messages.clear();
        markPlayingRow(0);
    }
    std::ifstream written(loopFile);
    std::string text((std::istreambuf_iterator<char>(written)), {});
    // Save Loop wrote the song set in fileMovie, the first one loaded, as a [track] entry.
    EXPECT_NE(text.find("[track]\n" + song + "\n"), std::string::npos) << text;
}

// Play Marks on the window's own player, through the loop driver.
class PlayMarks : public SongWindowTest {
  protected:
    void SetUp() override {
        SongWindowTest::SetUp();
        loadSong(2.0);
        // Marks whose section, read back from the player, lies a rounding
        // step below the mark out (0.09 + 0.37 = 0.45999999999999996).
        Trainer::intSelStart = 0.09;
        Trainer::intSelEnd = 0.46;
        Trainer::intCleared = 1;
    }
};

TEST_F(PlayMarks, WithoutRepeatPausesAtTheMarkOut) {
    window->doMarks();
    // Lights Play Marks, so the end's clearing of that button can be seen.
    window->highlightControl(SkinButtonIndex::PlayMarks);
    // Ends once the play stops. If it never stops at the mark out, the 30 s wait fails and reports
    // the position.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Trainer::intPlaying == 0; }, 30s))
        << "held at the mark out for ever, at " << player().Position();
    EXPECT_FALSE(player().IsPlaying());
    EXPECT_EQ(Trainer::intPlayType, 0) << "a pause";
    EXPECT_NEAR(player().Position(), 0.46, 1e-9) << "stopped at the mark out, nothing past it";
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::PlayMarks], 0);
}

TEST_F(PlayMarks, WithRepeatTheSectionComesAgainAndAgain) {
    Trainer::intRepeat = 1;
    window->doMarks();
    int wraps = 0;
    double last = player().Position(), lowest = last, highest = last;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const double now = player().Position();
            // A drop of more than 0.1 s counts as a wrap back to the mark in.
            if (now < last - 0.1) ++wraps;
            last = now;
            lowest = std::min(lowest, now);
            highest = std::max(highest, now);
            // Three wraps show that the section repeats rather than playing once.
            return wraps >= 3;
        },
        60s));
    EXPECT_EQ(Trainer::intPlaying, 1);
    EXPECT_EQ(Trainer::intPlayType, 2);
    // No position before the mark in was ever seen.
    EXPECT_GE(lowest, 0.09);
    EXPECT_LT(highest, 0.46) << "wrapped before the mark out";
}

TEST_F(PlayMarks, MarksLessThanAFrameApartPlayTheWholeSong) {
    // Equal marks, zero apart.
    Trainer::intSelStart = Trainer::intSelEnd = 1.5;
    const auto start = std::chrono::steady_clock::now();
    window->doMarks();
    const double startedAt = player().Position();
    // Starts from 0, within 50 ms plus the time passed, not from 1.5.
    EXPECT_LE(startedAt, 0.05 + SecondsSince(start)) << "from the song's start";
    EXPECT_EQ(player().SelStart(), 0);
    EXPECT_EQ(player().SelLength(), player().Duration());
    // Moving past 1.6 shows the play is not held to the marks.
    EXPECT_TRUE(ProcessEventsUntil([&] { return player().Position() > 1.6; }, 30s))
        << "plays past the marks";
    EXPECT_EQ(Trainer::intPlaying, 1);
}

}  // namespace
