// The automatic advance with the real main window and real songs: a playlist
// song ends (or reaches its mark out while the marks play), the meters fall,
// and the next row's song starts by itself in the same play mode with its own
// settings, the playing mark moved to its row and the labels showing it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "playlist/playlist.h"
#include "tests/playlist/PlaylistWindowFixture.h"
#include "tests/support/SongSettings.h"

using namespace playlist;
using namespace std::chrono_literals;
using testsupport::ProcessEventsUntil;

namespace {

class PlaylistAdvanceTest : public testsupport::PlaylistWindowFixture {
  protected:
    void SetUp() override {
        PlaylistWindowFixture::SetUp();
        Trainer::intPlaylist = 1;
        w().checkPlayList();
    }
    void TearDown() override {
        Trainer::boolPauseClicked = true;
        w().doPause();
        w().Timer1->SetMode(platform::Timer::kOff);
        PlaylistWindowFixture::TearDown();
    }
    static platform::MoviePlayer& player() { return w().MoviePlayer1->player(); }

    // Two short songs, each row with its own tempo, pitch, marks and repeat
    // (the second's repeat is not taken: a row never turns repeat on). The
    // second plays for seconds, so that it is still playing when it is seen
    // on a busy machine.
    void twoSongs() {
        SetRows({songRow("First", song("first.wav", 2.0, 330),
                         {{Column::Speed, "0.8"},
                          {Column::Pitch, "200"},
                          {Column::SelStart, "1"},
                          {Column::SelEnd, "1.5"},
                          {Column::Cleared, "1"}}),
                 songRow("Second", song("second.wav", 4.0, 550),
                         {{Column::Volume, "200"},
                          {Column::Speed, "1.5"},
                          {Column::Pitch, "-350"},
                          {Column::SelStart, "0.5"},
                          {Column::SelEnd, "3.5"},
                          {Column::Cleared, "1"},
                          {Column::Repeat, "1"}})});
    }
};

TEST_F(PlaylistAdvanceTest, AtASongsEndTheNextRowStartsInTheSameModeWithItsOwnSettings) {
    struct Case {
        const char* what;
        int mode;
        int litButton;
        double secondFrom;  // where the second song starts
    } cases[] = {
        {.what = "playing between the marks",
         .mode = PlayType::PlayMarks,
         .litButton = SkinButtonIndex::PlayMarks,
         .secondFrom = 0.5},
        {.what = "playing to the end",
         .mode = PlayType::Play,
         .litButton = SkinButtonIndex::Play,
         .secondFrom = 0.0},
    };
    for (const Case& c : cases) {
        twoSongs();
        ASSERT_TRUE(movePlaylist(0)) << c.what;
        highlightPlaying(0);
        EXPECT_DOUBLE_EQ(Trainer::intSpeed, 0.8) << c.what;
        if (c.mode == PlayType::PlayMarks) {
            w().doMarks();
            w().highlightControl(SkinButtonIndex::PlayMarks);
        } else {
            player().SetPosition(1.5);  // half a second before the end
            w().doPlay();
            w().highlightControl(SkinButtonIndex::Play);
        }
        ASSERT_TRUE(player().IsPlaying()) << c.what;
        EXPECT_DOUBLE_EQ(player().Rate(), 0.8) << c.what;

        ASSERT_TRUE(ProcessEventsUntil([] { return getCurrentPlaying() == 1; }, 60s))
            << c.what << ": the first song never handed over, at " << player().Position();
        // The move has ended: the second song plays in the mode that ran.
        EXPECT_FALSE(Trainer::boolMovingPlaylist) << c.what;
        EXPECT_EQ(Trainer::intPlaying, 1) << c.what;
        EXPECT_EQ(Trainer::intPlayType, c.mode) << c.what;
        EXPECT_EQ(Trainer::intButton[c.litButton], 1) << c.what;
        EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 0) << c.what;
        EXPECT_TRUE(player().IsPlaying()) << c.what;
        EXPECT_GE(player().Position(), c.secondFrom) << c.what;
        EXPECT_LT(player().Position(), 3.5) << c.what;

        // Its mark, its name and its own settings, in the state, the player
        // and the labels; the first row's mark is gone.
        EXPECT_EQ(list().Cell(0, Column::Playing), "") << c.what;
        EXPECT_EQ(list().Cell(1, Column::Playing), "*") << c.what;
        EXPECT_EQ(Trainer::strPlaylistFile, list().Cell(1, Column::Path)) << c.what;
        EXPECT_EQ(Trainer::strLoadedFilename, "Second") << c.what;
        EXPECT_EQ(w().labTrackName->Text(), "Filename: Second") << c.what;
        EXPECT_EQ(testsupport::SongSettings::Current(), (testsupport::SongSettings{.volume = 200,
                                                                                   .pitch = -350,
                                                                                   .speed = 1.5,
                                                                                   .selStart = 0.5,
                                                                                   .selEnd = 3.5,
                                                                                   .cleared = 1,
                                                                                   .repeat = 0}))
            << c.what;
        EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Repeat], 0) << c.what;
        EXPECT_DOUBLE_EQ(player().Rate(), 1.5) << c.what;
        EXPECT_EQ(player().Volume(), 200) << c.what;
        EXPECT_FALSE(player().LoopSelection()) << c.what;
        EXPECT_EQ(w().labTempo->Text(), "150%") << c.what;
        EXPECT_EQ(w().labSemi->Text(), "-3") << c.what;
        EXPECT_EQ(w().labCents->Text(), "-50") << c.what;
        EXPECT_EQ(w().labSelStart->Text(), Trainer::getTimecode(0.5)) << c.what;
        EXPECT_EQ(w().labSelEnd->Text(), Trainer::getTimecode(3.5)) << c.what;
        EXPECT_NEAR(w().WaveformCanvas1->inMarker, 0.5 / 4.0, 1e-3) << c.what;
        EXPECT_NEAR(w().WaveformCanvas1->outMarker, 3.5 / 4.0, 1e-3) << c.what;
        EXPECT_TRUE(dialogs.messages.empty()) << c.what;

        // The last row's song stops where its mode ends and moves nowhere.
        ASSERT_TRUE(ProcessEventsUntil(
            [] {
                return Trainer::intPlaying == 0 && !player().IsPlaying() &&
                       w().Timer1->Mode() == platform::Timer::kOff;
            },
            60s))
            << c.what;
        EXPECT_FALSE(Trainer::boolMovingPlaylist) << c.what;
        EXPECT_EQ(getCurrentPlaying(), 1) << c.what;
        EXPECT_EQ(Trainer::strLoadedFilename, "Second") << c.what;
        EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Pause], 1) << c.what;
    }
}

}  // namespace
