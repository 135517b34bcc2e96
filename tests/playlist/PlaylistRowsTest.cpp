// The playlist's rows in a real list: storing the loaded song's settings,
// applying a row's stored values (clamped, empty cells left alone), the
// playing mark and scrolling a row into view.

#include <gtest/gtest.h>

#include <QApplication>

#include "engine/Trainer.h"
#include "platform/gui/ListBox.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/SongSettings.h"

using namespace playlist;

namespace {

// Gives every test a real list that is ten rows high, with only the first column wide, and hands
// it to the playlist code through UseList. The destructor takes the list back with
// UseList(nullptr) before the member list is destroyed.
class PlaylistRowsTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    PlaylistRowsTest() : list(nullptr, "lstPlaylist", kColumnCount) {
        list.SetColumnWidths("*,0,0,0,0,0,0,0,0,0,0,0,0,0");
        list.resize(211, 10 * list.RowHeight());
        UseList(&list);
        Trainer::resetToProgramStart();
        Trainer::setStartValues();
    }
    ~PlaylistRowsTest() override {
        UseList(nullptr);
        Trainer::resetToProgramStart();
    }
    void addRows(int n) {
        for (int i = 0; i < n; ++i) list.AddRow("song " + std::to_string(i));
    }
    // Indexes of every row whose playing cell holds "*", so a test can see if more than one row is
    // marked.
    std::vector<int> markedRows() const {
        std::vector<int> rows;
        for (int r = 0; r < list.ListCount(); ++r)
            if (list.Cell(r, Column::Playing) == "*") rows.push_back(r);
        return rows;
    }

    platform::ListBox list;
};

// intSaveVol 0 leaves the volume cell empty, while intSaveEQ 1 writes treble, bass and pan. The
// name cell keeps the row's text, and the path comes from fileTrackBackup.
TEST_F(PlaylistRowsTest, StoresTheLoadedSongsSettingsAsTheSaveSwitchesSay) {
    addRows(2);
    Trainer::fileTrackBackup = platform::FolderItem("/music/song.mp3");
    testsupport::SongSettings{.volume = 200,
                              .treble = -12,
                              .bass = 34,
                              .pan = -56,
                              .pitch = -250,
                              .speed = 0.85,
                              .selStart = 1.5,
                              .selEnd = 62.25,
                              .cleared = 1,
                              .repeat = 1}
        .Apply();
    Trainer::intLength = 180;
    Trainer::intSaveVol = 0;
    Trainer::intSaveEQ = 1;
    addPlaylistSettings(1);
    Row expected = {"song 1", "/music/song.mp3", "",    "",  "-12", "34", "-56", "-250", "0.85",
                    "1.5",    "62.25",           "180", "1", "1"};
    EXPECT_EQ(Rows().at(1), expected);
    EXPECT_EQ(Rows().at(0), (Row{"song 0"}));

    // A row that is not there gets nothing; no file gives no path.
    addPlaylistSettings(2);
    addPlaylistSettings(-1);
    Trainer::fileTrackBackup = {};
    addPlaylistSettings(0);
    EXPECT_EQ(list.Cell(0, Column::Path), "");
    EXPECT_EQ(list.Cell(0, Column::Pitch), "-250");
}

TEST_F(PlaylistRowsTest, ApplyingARowClampsItsValuesAndLeavesEmptyCellsAlone) {
    // Before each case; the song is 200.4 s long.
    static constexpr testsupport::SongSettings before = {.volume = 128,
                                                         .treble = 7,
                                                         .bass = 8,
                                                         .pan = 9,
                                                         .pitch = 0,
                                                         .speed = 1.0,
                                                         .selStart = 0,
                                                         .selEnd = 200.4,
                                                         .repeat = 1};
    // What a case does not name stays as it was before; the marks are the
    // whole song and count as set (200.4 is no whole number of seconds).
    struct Case {
        // Each expected value defaults to the value in before, with marks over the whole song (0
        // to 200.4) and the flag at 1, so a case only names what it changes.
        const char* what;
        Row row;
        double volume = before.volume, treble = before.treble, bass = before.bass, pan = before.pan,
               pitch = before.pitch, speed = before.speed, in = 0, out = 200.4, cleared = 1;
    };
    // Out of range: 999 gives 256, -300 gives -255, 1e12 gives 255, 200 gives 127, -9000 gives
    // -2400 and 7 gives 2.0. A tempo of zero or below is ignored, 0.01 is raised to 0.2, and marks
    // that are negative, past the song or the wrong way round fall back to the whole song.
    const Case cases[] = {
        {.what = "values in range",
         .row = {"a", "/a", "", "200", "-10", "20", "-30", "150", "0.75", "10", "20", "200", "1"},
         .volume = 200,
         .treble = -10,
         .bass = 20,
         .pan = -30,
         .pitch = 150,
         .speed = 0.75,
         .in = 10,
         .out = 20},
        {.what = "values out of range",
         .row = {"a", "/a", "", "999", "-300", "1e12", "200", "-9000", "7", "0", "200.4", "", "1"},
         .volume = 256,
         .treble = -255,
         .bass = 255,
         .pan = 127,
         .pitch = -2400,
         .speed = 2.0},
        {.what = "junk and a tempo of zero",
         .row = {"a", "/a", "", "loud", "x", "y", "z", "up", "0", "abc", "def", "", "7"},
         .volume = 0,
         .treble = 0,
         .bass = 0,
         .pan = 0},
        {.what = "a negative tempo and a tiny one",
         .row = {"a", "/a", "", "", "", "", "", "", "-0.5", "-1", "-1", "", "0"}},
        {.what = "a tempo below the range",
         .row = {"a", "/a", "", "", "", "", "", "", "0.01", "5", "6", "", "0"},
         .speed = 0.2,
         .in = 5,
         .out = 6},
        {.what = "marks past the song or the wrong way round",
         .row = {"a", "/a", "", "", "", "", "", "", "1", "30", "10", "", "1"}},
        {.what = "empty cells", .row = {"a", "/a"}},
    };
    for (const Case& c : cases) {
        // Resetting to before on every case keeps one case's values from carrying into the next.
        before.Apply();
        detail::MarkerFractions marks = detail::ApplyRow(c.row, 200.4);
        EXPECT_EQ(Trainer::intVolume, c.volume) << c.what;
        EXPECT_EQ(Trainer::intTreble, c.treble) << c.what;
        EXPECT_EQ(Trainer::intBass, c.bass) << c.what;
        EXPECT_EQ(Trainer::intPan, c.pan) << c.what;
        EXPECT_EQ(Trainer::intPitch, c.pitch) << c.what;
        EXPECT_DOUBLE_EQ(Trainer::intSpeed, c.speed) << c.what;
        EXPECT_DOUBLE_EQ(Trainer::intSelStart, c.in) << c.what;
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, c.out) << c.what;
        EXPECT_EQ(Trainer::intCleared, c.cleared) << c.what;
        // A duration of 200.4 s stores 200 as the length.
        EXPECT_EQ(Trainer::intLength, 200) << c.what;
        EXPECT_EQ(Trainer::intRepeat, 1) << c.what;  // a row never restores repeat
        // The returned fractions are the marks divided by the duration, for example 10 / 200.4 for
        // the in mark of the first case.
        EXPECT_DOUBLE_EQ(marks.in, c.in / 200.4) << c.what;
        EXPECT_DOUBLE_EQ(marks.out, c.out / 200.4) << c.what;
    }
}

TEST_F(PlaylistRowsTest, TheMarksSetFlagFollowsWholeSecondSongsAndNoDurationGivesNoFractions) {
    Row unset = {"a", "/a", "", "", "", "", "", "0", "1", "-1", "-1", "", "1"};
    // Marks of -1 fall back to the whole song of 180 s. Since 180 is a whole number, those default
    // marks count as not set and the flag becomes 0.
    detail::ApplyRow(unset, 180.0);
    EXPECT_EQ(Trainer::intSelEnd, 180.0);
    EXPECT_EQ(Trainer::intCleared, 0);
    Row whole = {"a", "/a", "", "", "", "", "", "0", "1", "0", "180", "", "1"};
    detail::ApplyRow(whole, 180.0);
    EXPECT_EQ(Trainer::intCleared, 1);  // the stored flag stays for exact whole-song marks
    // A duration of 0 gives fractions of 0, an out mark of 0 and a length of 0, with no division
    // by the duration.
    detail::MarkerFractions none = detail::ApplyRow(whole, 0.0);
    EXPECT_EQ(none.in, 0.0);
    EXPECT_EQ(none.out, 0.0);
    EXPECT_EQ(Trainer::intSelEnd, 0.0);
    EXPECT_EQ(Trainer::intLength, 0);

    // Switches off: volume and tone are not read, even from a row that has them.
    Trainer::intSaveVol = Trainer::intSaveEQ = 0;
    Trainer::intVolume = 99;
    Trainer::intPan = 5;
    // The row holds only seven cells, but its volume and pan zeros are not read while both
    // switches are off.
    detail::ApplyRow({"a", "/a", "", "0", "0", "0", "0"}, 10.0);
    EXPECT_EQ(Trainer::intVolume, 99);
    EXPECT_EQ(Trainer::intPan, 5);
}

TEST_F(PlaylistRowsTest, OneRowAtMostCarriesThePlayingMark) {
    // An empty list has no playing row. highlightPlaying(3) on it does nothing, yet clearPlaying
    // still empties strPlaylistFile.
    EXPECT_EQ(getCurrentPlaying(), -1);
    EXPECT_FALSE(checkPlaylistPlaying());
    highlightPlaying(3);
    Trainer::strPlaylistFile = "/music/a.mp3";
    clearPlaying();
    EXPECT_EQ(Trainer::strPlaylistFile, "");

    addRows(7);
    list.SetCell(2, Column::Playing, "*");
    list.SetCell(5, Column::Playing, "*");
    // With marks on rows 2 and 5, the playing row reported is 5.
    EXPECT_EQ(getCurrentPlaying(), 5);
    EXPECT_TRUE(checkPlaylistPlaying());
    highlightPlaying(2);
    EXPECT_EQ(markedRows(), std::vector<int>{2});
    highlightPlaying(0);
    EXPECT_EQ(markedRows(), std::vector<int>{0});
    // -1, and 7 (one past the last of the seven rows), take every mark off and set none.
    for (int none : {-1, 7}) {
        highlightPlaying(none);
        EXPECT_TRUE(markedRows().empty()) << none;
    }
    highlightPlaying(4);
    Trainer::strPlaylistFile = "/music/e.mp3";
    clearPlaying();
    EXPECT_TRUE(markedRows().empty());
    EXPECT_EQ(Trainer::strPlaylistFile, "");
}

// While movesRunning is not zero, clearPlaying keeps boolMovingPlaylist set; once it is zero, the
// flag is dropped.
TEST_F(PlaylistRowsTest, ClearingTheMarkDropsAWaitingAdvanceButNotAMovesOwn) {
    Trainer::boolMovingPlaylist = true;
    detail::movesRunning = 1;
    clearPlaying();
    EXPECT_TRUE(Trainer::boolMovingPlaylist);
    detail::movesRunning = 0;
    clearPlaying();
    EXPECT_FALSE(Trainer::boolMovingPlaylist);
}

TEST_F(PlaylistRowsTest, ARowOutOfViewIsScrolledToTheNearestEdge) {
    addRows(40);
    list.show();
    QApplication::processEvents();
    int shown = list.VisibleRowCount();
    ASSERT_EQ(shown, 10);
    ASSERT_EQ(list.ScrollPosition(), 0);
    struct Step {
        // With 10 rows shown: row 9 is already in view, so nothing moves. Row 10 scrolls by 1 to
        // the bottom edge, and row 30 gives 30 - 10 + 1 = 21. Row 3, above the view, becomes the
        // top row. Row 5 lies inside rows 3 to 12 and moves nothing, and 40 and -1 are out of
        // range.
        int row, position;
    } steps[] = {{.row = shown - 1, .position = 0},
                 {.row = shown, .position = 1},
                 {.row = 30, .position = 30 - shown + 1},
                 {.row = 3, .position = 3},
                 {.row = 5, .position = 3},
                 {.row = 40, .position = 3},
                 {.row = -1, .position = 3}};
    for (const Step& s : steps) {
        checkListVisible(s.row);
        EXPECT_EQ(list.ScrollPosition(), s.position) << s.row;
    }
}

TEST_F(PlaylistRowsTest, RowsSetAsDataKeepToOneLinePerCell) {
    // The second row gives only its name, so rows of fewer than 14 cells are accepted.
    SetRows({Row{"a\nb", "/x\r\ny.mp3", "*"}, Row{"c"}});
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.Cell(0, Column::Name), "a b");
    EXPECT_EQ(list.Cell(0, Column::Path), "/x  y.mp3");
    EXPECT_EQ(getCurrentPlaying(), 0);
    // Once the list is taken away, Rows gives nothing and no row is playing.
    UseList(nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(getCurrentPlaying(), -1);
}

// Right after a load the player's duration can be the container's estimate,
// a few milliseconds short of the song's real end: a mark out stored at that
// end is held at the estimate, and the mark in stays.
TEST_F(PlaylistRowsTest, AMarkOutJustPastTheEstimatedEndKeepsTheMarks) {
    // The out mark of 200.441 lies past the estimated end of 200.4, so it is held at 200.4, which
    // gives an out fraction of exactly 1.0 while the in mark keeps 12.5.
    Row row = {"a", "/a", "", "", "", "", "", "0", "1", "12.5", "200.441", "", "1"};
    detail::MarkerFractions marks = detail::ApplyRow(row, 200.4);
    EXPECT_DOUBLE_EQ(Trainer::intSelStart, 12.5);
    EXPECT_DOUBLE_EQ(Trainer::intSelEnd, 200.4);
    EXPECT_EQ(Trainer::intCleared, 1);
    EXPECT_DOUBLE_EQ(marks.in, 12.5 / 200.4);
    EXPECT_DOUBLE_EQ(marks.out, 1.0);
}

}  // namespace
