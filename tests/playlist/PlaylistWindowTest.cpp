// The playlist in the real main window (offscreen): the list's handlers,
// adding and removing rows, and the moves that fail before any song loads.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MouseEvents.h"
#include "platform/gui/Picture.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"
#include "tests/playlist/PlaylistWindowFixture.h"
#include "tests/support/MediaFixtures.h"

using namespace playlist;
namespace fs = std::filesystem;

namespace {

using PlaylistWindowTest = testsupport::PlaylistWindowFixture;

TEST_F(PlaylistWindowTest, ThePlayingRowIsPaintedInvertedAndRowsPastTheEndPlain) {
    SetRows({songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")});
    highlightPlaying(1);
    // Each case paints one cell of a two-row list with row 1 marked as playing. The handler's
    // result is checked, then the colour it left in the Graphics. Only row 1 gets the two colours
    // swapped; row 0, row 2 (past the end) and row -1 all get the plain pair.
    struct Case {
        int row;
        platform::Color background, text;
    } cases[] = {{.row = 0, .background = 0x0E1421, .text = 0x008B9D},
                 {.row = 1, .background = 0x008B9D, .text = 0x0E1421},
                 {.row = 2, .background = 0x0E1421, .text = 0x008B9D},
                 {.row = -1, .background = 0x0E1421, .text = 0x008B9D}};
    for (const Case& c : cases) {
        // The image is only something to paint on; its pixels are never read, only the ForeColor
        // each handler leaves behind.
        QImage cell(40, 16, QImage::Format_ARGB32);
        platform::Graphics g(cell);
        // The background handler returns false for every case, whether the row exists or not, and
        // so does the text handler below.
        EXPECT_FALSE(w().lstPlaylist_CellBackgroundPaint(g, c.row, 0));
        EXPECT_EQ(g.ForeColor, c.background) << c.row;
        EXPECT_FALSE(w().lstPlaylist_CellTextPaint(g, c.row, 0, 2, 12));
        EXPECT_EQ(g.ForeColor, c.text) << c.row;
    }
}

TEST_F(PlaylistWindowTest, AClickWhileStoppedOnARowWhoseSongIsGoneOffersToRemoveIt) {
    // Both answers are tried. The rows are set again on each pass because a Yes takes one of them
    // out.
    for (int answer : {platform::kAnswerNo, platform::kAnswerYes}) {
        // gone.mp3 is never written, so the first row names a file that does not exist; the second
        // row's folder does not exist either.
        SetRows({songRow("gone", (songs.path() / "gone.mp3").string()),
                 songRow("other", "/none/o.mp3")});
        dialogs.messages.clear();
        dialogs.answer = answer;
        // The fixture's start values leave the program stopped, so this click tries to load row
        // 0's song.
        w().lstPlaylist_CellClick(0, 0, 5, 5);
        ASSERT_EQ(dialogs.messages.size(), 2u) << answer;
        EXPECT_EQ(dialogs.messages[0], "There was a problem loading the playlist item.");
        EXPECT_EQ(dialogs.messages[1],
                  "There is a problem with the following track:\n\ngone\n\nDo you wish to remove "
                  "it from the play list?");
        // Only a Yes removes the row; with No both rows stay. Either way nothing is marked as
        // playing and no row is selected.
        EXPECT_EQ(list().ListCount(), answer == platform::kAnswerYes ? 1 : 2) << answer;
        EXPECT_EQ(getCurrentPlaying(), -1);
        EXPECT_EQ(list().ListIndex(), -1);
        // The fixture turned Timer4 off, so the failed click is what sets it to repeat.
        EXPECT_EQ(w().Timer4->Mode(), platform::Timer::kMultiple);
    }
}

TEST_F(PlaylistWindowTest, ClicksThatLoadNothing) {
    SetRows({songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")});
    highlightPlaying(1);
    Trainer::intPlaying = 1;
    // With intPlaying at 1 the click on row 0 is refused: a click while playing loads nothing.
    w().lstPlaylist_CellClick(0, 0, 5, 5);  // while playing
    Trainer::intPlaying = 0;
    // The three clicks below are refused while stopped: on the row already marked, on no row, and
    // on row 5 of a two-row list.
    w().lstPlaylist_CellClick(1, 0, 5, 5);   // the marked row
    w().lstPlaylist_CellClick(-1, 0, 5, 5);  // no row
    w().lstPlaylist_CellClick(5, 0, 5, 5);   // past the last row
    EXPECT_TRUE(dialogs.messages.empty());
    // The mark is still on row 1 and no message was shown, so none of the four clicks tried a
    // load.
    EXPECT_EQ(getCurrentPlaying(), 1);

    // A double click with no row selected stops as the user's pause and loads nothing.
    Trainer::boolMovingPlaylist = true;
    // boolMovingPlaylist was set to true beforehand so the test can see the double click clear it.
    list().SetListIndex(-1);
    w().lstPlaylist_DoubleClick();
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_FALSE(Trainer::boolMovingPlaylist);
    EXPECT_EQ(w().Timer1->Mode(), platform::Timer::kOff);
    EXPECT_TRUE(dialogs.messages.empty());

    // A double click on a row whose song is gone says so.
    list().SetListIndex(0);
    // With row 0 selected the double click tries /none/a.mp3. It shows a single short message,
    // unlike a click, and leaves the mark on row 1.
    w().lstPlaylist_DoubleClick();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Problem loading track."});
    EXPECT_EQ(getCurrentPlaying(), 1);
}

TEST_F(PlaylistWindowTest, ARenameShowsTheNewNameOfTheLoadedSongAndSavesAtOnce) {
    SetRows({songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")});
    highlightPlaying(1);
    // The name holds a line end. The action turns it into a space, because the playlist file is
    // made of lines.
    list().SetCell(0, Column::Name, "first\nrenamed");
    w().lstPlaylist_CellAction(0, 0);
    EXPECT_EQ(list().Cell(0, Column::Name), "first renamed");
    // Row 0 is not the playing row, so the loaded song's name stays empty. The rename is still
    // written to the file at once, without waiting for Timer3.
    EXPECT_EQ(Trainer::strLoadedFilename, "");
    EXPECT_EQ(ParsePlaylist(automaticText()).rows.at(0)[Column::Name], "first renamed");

    list().SetCell(1, Column::Name, "second renamed");
    w().lstPlaylist_CellAction(1, 0);
    // Row 1 is the playing row, so its new name becomes the loaded song's name and the track
    // label's text.
    EXPECT_EQ(Trainer::strLoadedFilename, "second renamed");
    EXPECT_EQ(w().labTrackName->Text(), "Filename: second renamed");
    EXPECT_EQ(ParsePlaylist(automaticText()).rows.at(1)[Column::Name], "second renamed");

    // Row 7 is past the end of the two-row list; the action renames nothing and the list keeps
    // both rows.
    w().lstPlaylist_CellAction(7, 0);  // a row gone meanwhile: only the save
    EXPECT_EQ(list().ListCount(), 2);
}

TEST_F(PlaylistWindowTest, AReorderIsSavedByTheTimerAndTheMouseOverTheListIsKnown) {
    SetRows({songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")});
    // Writing the file first gives it a then b, so the check below can see whether the reorder has
    // been saved yet.
    savePlaylistIndex();
    // The reorder handler returns false and only arms Timer3 to fire after 5000. The file keeps
    // the old order until Timer3_Action runs.
    EXPECT_FALSE(w().lstPlaylist_DragReorderRows(0, -1));
    EXPECT_EQ(w().Timer3->Mode(), platform::Timer::kMultiple);
    EXPECT_EQ(w().Timer3->Period(), 5000);
    // Setting the rows as b, a stands in for the dragged result without saving it.
    SetRows({songRow("b", "/none/b.mp3"), songRow("a", "/none/a.mp3")});
    EXPECT_EQ(ParsePlaylist(automaticText()).rows.at(0)[Column::Name], "a");
    w().Timer3_Action();
    EXPECT_EQ(ParsePlaylist(automaticText()).rows.at(0)[Column::Name], "b");
    // The timer saves once and then turns itself off.
    EXPECT_EQ(w().Timer3->Mode(), platform::Timer::kOff);

    w().lstPlaylist_MouseEnter();
    EXPECT_EQ(Trainer::intOverPlaylist, 1);
    w().lstPlaylist_MouseExit();
    EXPECT_EQ(Trainer::intOverPlaylist, 0);
}

TEST_F(PlaylistWindowTest, AFileAddedWithoutLoadingGetsAFreshSongsSettings) {
    fs::path song = songs.path() / "tone.wav";
    // A three-second stereo tone at 44100 Hz, so the row's length cell should read "3".
    testsupport::writeWav(song, testsupport::makeTone(3.0, 2, 44100, 440), 2, 44100);
    fs::path text = songs.write("notes.txt", "no song");
    // The loaded song's state is set to values a fresh row must not take. Only the volume, 90, is
    // expected to be copied into the row.
    Trainer::intSpeed = 1.5;
    Trainer::intPitch = 300;
    Trainer::intSelStart = 2;
    Trainer::intSelEnd = 9;
    Trainer::intCleared = 1;
    Trainer::intRepeat = 1;
    Trainer::intLength = 77;
    Trainer::intVolume = 90;
    Trainer::intSaveEQ = 0;

    // A text file is not a song, so it adds no row.
    addFileToPlaylist(platform::FolderItem(text));
    EXPECT_EQ(list().ListCount(), 0);
    addFileToPlaylist(platform::FolderItem(song));
    ASSERT_EQ(list().ListCount(), 1);
    Row expected = {"tone.wav", song.string(), "",   "90", "",  "",  "",
                    "0",        "1",           "-1", "-1", "3", "0", "0"};
    EXPECT_EQ(Rows().at(0), expected);
    // Adding a file does not mark its row as playing.
    EXPECT_EQ(getCurrentPlaying(), -1);
    EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());
    // The loaded song keeps its own settings.
    EXPECT_EQ(Trainer::intSelStart, 2);
    // Adding the file leaves the loaded song's own marks, cleared flag and tempo as they were.
    EXPECT_EQ(Trainer::intSelEnd, 9);
    EXPECT_EQ(Trainer::intCleared, 1);
    EXPECT_EQ(Trainer::intSpeed, 1.5);
}

// Added songs (a drop over the list adds them so) become rows at once with
// the container's figure as their length, and the playlist file is saved so;
// the measured lengths follow, each to its own song's row, whatever happened
// to the list meanwhile.
TEST_F(PlaylistWindowTest, AddedSongsShowAtOnceAndTheirMeasuredLengthsFollowToTheirRows) {
    // MP3s with ten seconds of zero bytes after their sound: the container's
    // figure is about ten seconds longer than the song.
    std::vector<platform::FolderItem> files;
    // Each MP3 gets 160000 zero bytes after its sound. For a.mp3 the container's figure reads 12
    // while its 2.5 s of sound measure as 2 whole seconds; b.mp3 and c.mp3 give 13/3 and 14/4.
    for (const auto& [name, seconds] : {std::pair{"a.mp3", 2.5}, {"b.mp3", 3.5}, {"c.mp3", 4.5}}) {
        const fs::path path = songs.path() / name;
        testsupport::encodeSong(path, testsupport::SongFormat::Mp3, seconds, 2, 44100, 440,
                                {.xingHeader = false, .trailingZeroBytes = 160000});
        files.emplace_back(path);
    }
    struct Case {
        const char* meanwhile;
        // Run after the rows appear and before any measured length has come, to change the list
        // under the pending measurements.
        void (*change)();
        std::vector<std::string> names;
        std::vector<std::string> lengths;  // once every length has come
    } cases[] = {
        {.meanwhile = "nothing",
         .change = [] {},
         .names = {"a.mp3", "b.mp3", "c.mp3"},
         .lengths = {"2", "3", "4"}},
        {.meanwhile = "the first row removed",
         .change = [] { list().RemoveRow(0); },
         .names = {"b.mp3", "c.mp3"},
         .lengths = {"3", "4"}},
        {.meanwhile = "a row renamed",
         .change = [] { list().SetCell(1, Column::Name, "renamed"); },
         .names = {"a.mp3", "renamed", "c.mp3"},
         .lengths = {"2", "3", "4"}},
        {.meanwhile = "the list replaced",
         .change = [] { SetRows({songRow("other", "/none/other.mp3")}); },
         .names = {"other"},
         .lengths = {"180"}},
        {.meanwhile = "the list cleared",
         .change = [] { list().DeleteAllRows(); },
         .names = {},
         .lengths = {}},
        {.meanwhile = "the measuring stopped (the window closes)",
         .change = [] { stopMeasuringLengths(); },
         .names = {"a.mp3", "b.mp3", "c.mp3"},
         .lengths = {"12", "13", "14"}},
    };
    // Gathers one column's cell from every row, in list order.
    auto column = [](int c) {
        std::vector<std::string> cells;
        for (const Row& row : Rows()) cells.push_back(row[c]);
        return cells;
    };
    for (const Case& c : cases) {
        // The list is emptied before each case. The add below returns at once, before any length
        // has been measured.
        SetRows({});
        addFilesToPlaylist(files);
        EXPECT_EQ(column(Column::Length), (std::vector<std::string>{"12", "13", "14"}))
            << c.meanwhile;
        EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows()) << c.meanwhile;
        c.change();
        // This waits up to 30 s for no length to be pending, then runs one more pass of events
        // before the rows are read.
        EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return lengthsPending() == 0; },
                                                    std::chrono::seconds(30)))
            << c.meanwhile;
        testsupport::ProcessEvents();
        EXPECT_EQ(column(Column::Name), c.names) << c.meanwhile;
        // A removed, renamed or kept row gets its own song's length. A foreign row keeps its 180,
        // and after stopMeasuringLengths the rows keep the container's 12, 13 and 14.
        EXPECT_EQ(column(Column::Length), c.lengths) << c.meanwhile;
        // The file is compared only where all three rows are still there: nothing changed, a
        // rename, or the measuring stopped.
        if (c.names.size() == files.size()) {
            EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows()) << c.meanwhile;
        }
    }
}

// A row played while only its song's estimate was known stores the mark out
// at that estimated end: the measured length that comes for the row makes
// it the song's end. A mark out set elsewhere stays.
TEST_F(PlaylistWindowTest, ARowsMarkOutAtTheEstimatedEndBecomesTheMeasuredEnd) {
    const fs::path path = songs.path() / "padded.mp3";
    // Ten seconds of zero bytes after the sound: the estimate is far off.
    testsupport::encodeSong(path, testsupport::SongFormat::Mp3, 2.5, 2, 44100, 440,
                            {.xingHeader = false, .trailingZeroBytes = 160000});
    const auto movie = platform::Movie::Open(platform::FolderItem(path));
    const double estimate = movie->EstimatedDurationMBS();
    const double measured = movie->DurationMBS();
    // The padding must put the estimate more than 5 s past the measured length, so the two ends
    // cannot be confused.
    ASSERT_GT(estimate, measured + 5);
    // Whole-second forms of both figures, as a length cell holds them.
    const std::string estimatedLength = platform::Str(platform::SaturatingInt32(estimate));
    const std::string measuredLength = platform::Str(platform::SaturatingInt32(measured));
    struct Case {
        const char* what;
        std::string end, length;  // as the row holds them before the length comes
        std::string heldEnd;
    };
    // A mark out equal to the estimate, exact or in whole seconds, becomes the measured end in the
    // same form. A mark of 2, or -1 (unset), stays.
    const Case cases[] = {
        {.what = "at the estimate",
         .end = platform::Str(estimate),
         .length = estimatedLength,
         .heldEnd = platform::Str(measured)},
        {.what = "at the estimate's whole seconds",
         .end = estimatedLength,
         .length = estimatedLength,
         .heldEnd = measuredLength},
        {.what = "the user's", .end = "2", .length = estimatedLength, .heldEnd = "2"},
        {.what = "unset", .end = "-1", .length = estimatedLength, .heldEnd = "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRows({});
        addFilesToPlaylist({platform::FolderItem(path)});
        ASSERT_EQ(list().ListCount(), 1);
        // As the playing row's settings were stored meanwhile.
        list().SetCell(0, Column::SelStart, "1");
        // These cells are written after the add and before the length comes, as a playing row's
        // stored settings would be.
        list().SetCell(0, Column::SelEnd, c.end);
        list().SetCell(0, Column::Length, c.length);
        list().SetCell(0, Column::Cleared, "1");
        ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return lengthsPending() == 0; },
                                                    std::chrono::seconds(30)));
        testsupport::ProcessEvents();
        EXPECT_EQ(list().Cell(0, Column::Length), measuredLength);
        EXPECT_EQ(list().Cell(0, Column::SelEnd), c.heldEnd);
        // The mark in is never touched by the length that comes.
        EXPECT_EQ(list().Cell(0, Column::SelStart), "1");
        EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());
    }
}

TEST_F(PlaylistWindowTest, RemoveTakesOutThePlayingRowOnlyAndAddCurrentNeedsASong) {
    SetRows({songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")});
    // With no row marked as playing, remove does nothing.
    doDelItem();
    EXPECT_EQ(list().ListCount(), 2);
    highlightPlaying(0);
    doDelItem();
    EXPECT_EQ(Rows(), std::vector<Row>{songRow("b", "/none/b.mp3")});
    // With no song loaded, add-current adds no row and leaves intPlaylist at 0. In the songs test,
    // adding the loaded song sets intPlaylist to 1.
    addCurrentPlaylist();  // no song loaded
    EXPECT_EQ(list().ListCount(), 1);
    EXPECT_EQ(Trainer::intPlaylist, 0);
}

TEST_F(PlaylistWindowTest, AnAddOrExportAskedForInsideItsOwnDialogIsRefused) {
    struct Case {
        const char* what;
        void (*command)();
    } cases[] = {{.what = "add", .command = doAddPlaylist},
                 {.what = "export", .command = doExportPlaylist}};
    platform::DialogHooks& hooks = platform::dialogHooks();
    for (const Case& c : cases) {
        // The dialog's own event loop delivers the same command again; the
        // dialog is then cancelled.
        int shown = 0;
        // On its first showing the dialog runs the same command again from inside itself. It then
        // returns an empty item, which stands for a cancel.
        auto dialog = [&] {
            if (++shown == 1) c.command();
            return platform::FolderItem{};
        };
        hooks.openFile = dialog;
        // The save hook goes through the same counter, so add and export are checked alike.
        hooks.saveFile = [&](const platform::FileType&, const std::string&) { return dialog(); };
        c.command();
        // A count of 1 means the nested command opened no second dialog.
        EXPECT_EQ(shown, 1) << c.what;
        // On this second run the counter reaches 2, so the dialog does not run the command again.
        c.command();  // once it has ended, it runs again
        EXPECT_EQ(shown, 2) << c.what;
    }
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistWindowTest, MovesThatFindNoSongLeaveTheProgramStopped) {
    // This row points at a playlist file, not at a song.
    Row playlistRow = songRow("list", songs.write("x.prplaylist", "playlist\n").string());
    // Two rows whose songs are gone.
    const std::vector<Row> gone = {songRow("a", "/none/a.mp3"), songRow("b", "/none/b.mp3")};
    struct Case {
        const char* what;
        std::vector<Row> rows;
        int marked;
        bool next;
    } cases[] = {
        {.what = "next on an empty list", .rows = {}, .marked = -1, .next = true},
        {.what = "previous on an empty list", .rows = {}, .marked = -1, .next = false},
        {.what = "next on the last row", .rows = gone, .marked = 1, .next = true},
        {.what = "previous on the first row", .rows = gone, .marked = 0, .next = false},
        {.what = "next onto a deleted song", .rows = gone, .marked = 0, .next = true},
        {.what = "next onto a playlist file",
         .rows = {gone[0], playlistRow},
         .marked = 0,
         .next = true},
        {.what = "next onto a relative path",
         .rows = {gone[0], songRow("b", "music/b.mp3")},
         .marked = 0,
         .next = true},
    };
    for (const Case& c : cases) {
        SetRows(c.rows);
        highlightPlaying(c.marked);
        // The loaded path is set to the first gone row's song for every case.
        Trainer::strPlaylistFile = "/none/a.mp3";
        // As an automatic advance finds it: the play state put back, the player stopped.
        Trainer::intPlaying = 1;
        // The play type is set to 2 so the test can see the failed move put it back to 0.
        Trainer::intPlayType = 2;
        if (c.next)
            playlistNext();
        else
            playlistPrev();
        // Every failed move leaves the program stopped with no move pending, and leaves the mark
        // where it was. A move onto a gone song, a playlist file or a relative path is refused
        // silently.
        EXPECT_FALSE(Trainer::boolMovingPlaylist) << c.what;
        EXPECT_EQ(Trainer::intPlaying, 0) << c.what;
        EXPECT_EQ(Trainer::intPlayType, 0) << c.what;
        EXPECT_EQ(getCurrentPlaying(), c.marked) << c.what;
        EXPECT_TRUE(dialogs.messages.empty()) << c.what;
    }

    // Loading such a row from a click says so.
    SetRows({gone[0], playlistRow});
    // The same playlist-file row, loaded through movePlaylist, returns false and shows one message
    // instead of staying silent.
    EXPECT_FALSE(movePlaylist(1));
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"There was a problem loading the playlist item."});
    // Stopped as the user's pause: no move to a further row is armed.
    EXPECT_EQ(Trainer::intPlaying, 0);
    EXPECT_FALSE(Trainer::boolMovingPlaylist);
}

}  // namespace
