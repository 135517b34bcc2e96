// The playlist with real songs in the real main window: loading rows with
// their settings, the knobs keeping theirs in the playing row, next and
// previous while stopped, adding the loaded song or a chosen one (and a song
// whose path no playlist file can hold), and the export.

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/files/FileType.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DragItem.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/playlist.h"
#include "tests/playlist/PlaylistWindowFixture.h"
#include "tests/support/LengthOnCue.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/SongSettings.h"
#include "tests/support/WidgetInput.h"

using namespace playlist;
namespace fs = std::filesystem;

namespace {

class PlaylistSongsTest : public testsupport::PlaylistWindowFixture {
  protected:
    // Three songs: A with stored tempo, pitch and marks; B and C as a
    // dropped file leaves them (unset marks).
    void SetUp() override {
        PlaylistWindowFixture::SetUp();
        SetRows({songRow("Song A", song("a.wav", 2.0, 330),
                         {{Column::Pitch, "200"},
                          {Column::Speed, "0.75"},
                          {Column::SelStart, "0.5"},
                          {Column::SelEnd, "1.25"},
                          {Column::Cleared, "1"}}),
                 songRow("Song B", song("b.wav", 3.0, 440)),
                 songRow("Song C", song("c.wav", 2.5, 550))});
    }
    int marked() const { return getCurrentPlaying(); }
};

TEST_F(PlaylistSongsTest, LoadingARowAppliesItsSettingsAndNamesItsSong) {
    ASSERT_TRUE(movePlaylist(0));
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(Trainer::strPlaylistFile, list().Cell(0, Column::Path));
    EXPECT_EQ(Trainer::strLoadedFilename, "Song A");
    EXPECT_EQ(w().labTrackName->Text(), "Filename: Song A");
    EXPECT_EQ(testsupport::SongSettings::Current(), (testsupport::SongSettings{.volume = 128,
                                                                               .pitch = 200,
                                                                               .speed = 0.75,
                                                                               .selStart = 0.5,
                                                                               .selEnd = 1.25,
                                                                               .cleared = 1}));
    EXPECT_EQ(Trainer::intLength, 2);
    EXPECT_NEAR(w().WaveformCanvas1->outMarker, 1.25 / 2.0, 1e-3);
    EXPECT_EQ(marked(), -1);  // the caller marks the row

    // Unset marks become the whole song.
    ASSERT_TRUE(movePlaylist(1));
    EXPECT_DOUBLE_EQ(Trainer::intSelStart, 0);
    EXPECT_NEAR(Trainer::intSelEnd, 3.0, 0.01);
    EXPECT_DOUBLE_EQ(Trainer::intSpeed, 1.0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistSongsTest, AKnobLetGoKeepsItsValueInThePlayingRow) {
    Trainer::intPlaylist = 1;
    w().lstPlaylist_CellClick(1, 0, 5, 5);
    ASSERT_EQ(marked(), 1);
    struct Knob {
        const char* name;
        platform::Canvas* frmMainWindow::*canvas;
        int column;
        const std::int32_t* value;
        QPoint by;  // the drag, away from the knob's place for the row's value
    };
    const Knob knobs[] = {
        {.name = "volume",
         .canvas = &frmMainWindow::imgSliderRed,
         .column = Column::Volume,
         .value = &Trainer::intVolume,
         .by = {0, 60}},
        {.name = "treble",
         .canvas = &frmMainWindow::imgSliderTreble,
         .column = Column::Treble,
         .value = &Trainer::intTreble,
         .by = {0, -40}},
        {.name = "bass",
         .canvas = &frmMainWindow::imgSliderTreble1,
         .column = Column::Bass,
         .value = &Trainer::intBass,
         .by = {0, 40}},
        {.name = "pan",
         .canvas = &frmMainWindow::imgSliderBlue,
         .column = Column::Pan,
         .value = &Trainer::intPan,
         .by = {-20, 0}},
    };
    for (const Knob& k : knobs) {
        platform::Canvas& knob = *(w().*k.canvas);
        const std::string before = list().Cell(1, k.column);
        const QPoint grab(5, 5);
        testsupport::Press(knob, grab);
        testsupport::Drag(knob, grab + k.by);
        testsupport::Release(knob, grab + k.by);
        EXPECT_NE(list().Cell(1, k.column), before) << k.name;
        EXPECT_EQ(list().Cell(1, k.column), std::to_string(*k.value)) << k.name;
        EXPECT_EQ(list().Cell(0, k.column), before) << k.name << ": only the playing row";
    }
}

TEST_F(PlaylistSongsTest, NextAndPreviousWhileStoppedMoveWithoutWrappingAndPlayNothing) {
    struct Step {
        const char* what;
        bool next;
        int marked;
        const char* loaded;
    } steps[] = {
        {.what = "next with nothing loaded from the list",
         .next = true,
         .marked = 0,
         .loaded = "Song A"},
        {.what = "previous on the first row", .next = false, .marked = 0, .loaded = "Song A"},
        {.what = "next", .next = true, .marked = 1, .loaded = "Song B"},
        {.what = "next to the last row", .next = true, .marked = 2, .loaded = "Song C"},
        {.what = "next on the last row", .next = true, .marked = 2, .loaded = "Song C"},
        {.what = "previous", .next = false, .marked = 1, .loaded = "Song B"},
    };
    for (const Step& s : steps) {
        if (s.next)
            playlistNext();
        else
            playlistPrev();
        EXPECT_EQ(marked(), s.marked) << s.what;
        EXPECT_EQ(Trainer::strLoadedFilename, s.loaded) << s.what;
        EXPECT_EQ(Trainer::intPlaying, 0) << s.what;
        EXPECT_FALSE(Trainer::boolMovingPlaylist) << s.what;
    }
    // A song opened from outside the list: previous goes to the last row.
    Trainer::fileInputFile = platform::FolderItem(song("d.wav", 1.0));
    w().doLoad();
    EXPECT_EQ(marked(), -1);
    playlistPrev();
    EXPECT_EQ(marked(), 2);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistSongsTest, ARowWhoseSongNoLongerLoadsIsToldOnceAndOfferedForRemoval) {
    fs::path broken = songs.write("broken.wav", "this is no song");
    SetRows({songRow("broken", broken.string()), songRow("Song B", song("b.wav"))});
    dialogs.answer = platform::kAnswerNo;
    w().lstPlaylist_CellClick(0, 0, 5, 5);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].starts_with("Error Loading Track:"));
    EXPECT_TRUE(dialogs.messages[1].starts_with("There is a problem with the following track:"));
    EXPECT_EQ(marked(), -1);
    EXPECT_EQ(list().ListCount(), 2);

    // A click on a good row while stopped loads it and moves the mark there.
    w().lstPlaylist_CellClick(1, 0, 5, 5);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(Trainer::strLoadedFilename, "Song B");
}

TEST_F(PlaylistSongsTest, AddingTheLoadedOrAChosenSongAppendsItMarked) {
    Trainer::fileInputFile = platform::FolderItem(song("d.wav", 1.0));
    w().doLoad();
    Trainer::intSpeed = 1.25;  // as the user left it
    addCurrentPlaylist();
    EXPECT_EQ(Trainer::intPlaylist, 1);
    ASSERT_EQ(list().ListCount(), 4);
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(list().Cell(3, Column::Name), "d.wav");
    EXPECT_EQ(list().Cell(3, Column::Speed), "1.25");
    EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());

    // A chosen song is loaded fresh: tempo 100 %, pitch 0.
    dialogs.openAnswers.push_back(platform::FolderItem(song("e.wav", 1.0)));
    doAddPlaylist();
    ASSERT_EQ(list().ListCount(), 5);
    EXPECT_EQ(marked(), 4);
    EXPECT_EQ(list().Cell(4, Column::Speed), "1");
    EXPECT_EQ(list().Cell(4, Column::Pitch), "0");
    EXPECT_EQ(ParsePlaylist(automaticText()).rows.size(), 5u);

    // Cancelled: nothing added. A playlist file chosen: read into the list.
    doAddPlaylist();
    EXPECT_EQ(list().ListCount(), 5);
    dialogs.openAnswers.push_back(platform::FolderItem(
        songs.write("other.prplaylist", FormatPlaylist({songRow("Only", song("b.wav"))}))));
    doAddPlaylist();
    EXPECT_EQ(Rows(), std::vector<Row>{songRow("Only", song("b.wav"))});
    EXPECT_TRUE(dialogs.messages.empty());
}

// A song in a folder whose name holds a line end plays, but the playlist
// file is made of lines: read back, its row would name no song or another
// one. Such a song becomes no row, whichever way it is added (the song
// stays loaded); the user is told which and why (the path's line end
// shown), and the other rows stay, in the list and in the file.
TEST_F(PlaylistSongsTest, ASongPathWithALineEndBecomesNoRowAndTheOtherRowsStay) {
    fs::create_directory(songs.path() / "Live\nTake");
    fs::create_directory(songs.path() / "Live\rTake");
    const platform::FolderItem lf(song("Live\nTake/lf.wav")), cr(song("Live\rTake/cr.wav")),
        last(song("Live\nTake/last.wav")), fine(song("fine.wav"));
    auto problem = [&](const std::string& shown) {
        return songs.path().string() + "/" + shown +
               ": the path holds a line break, which a playlist file cannot hold";
    };
    const std::string oneSong = "Error\nThe song cannot be added to the playlist.\n";
    Trainer::intPlaylist = 1;
    w().checkPlayList();
    struct Case {
        const char* what;
        std::function<void()> add;
        std::vector<std::string> messages;
        std::vector<platform::FolderItem> rowsAdded;
        platform::FolderItem loaded;
    };
    const Case cases[] = {
        {.what = "Add Current to Playlist",
         .add =
             [&] {
                 Trainer::fileInputFile = lf;
                 w().doLoad();
                 addCurrentPlaylist();
             },
         .messages = {oneSong + problem("Live[line break]Take/lf.wav")},
         .rowsAdded = {},
         .loaded = lf},
        {.what = "Add to Playlist (its skin button)",
         .add =
             [&] {
                 dialogs.openAnswers.push_back(cr);
                 platform::Canvas& button = *w().imgButton(SkinButtonIndex::PlaylistAdd);
                 testsupport::Press(button, {5, 5});
                 testsupport::Release(button, {5, 5});
             },
         .messages = {oneSong + problem("Live[carriage return]Take/cr.wav")},
         .rowsAdded = {},
         .loaded = cr},
        {.what = "a drop over the list",
         .add =
             [&] {
                 platform::DragItem drop({lf, fine, cr, last}, {});
                 drop.DropLeft = w().lstPlaylist->Left() + 10;
                 drop.DropTop = w().lstPlaylist->Top() + 10;
                 w().Event_DropObject(drop, 0);
                 testsupport::ProcessEvents();
             },
         .messages = {"Error\nThe songs cannot be added to the playlist.\n" +
                          problem("Live[line break]Take/lf.wav") + "\n" +
                          problem("Live[carriage return]Take/cr.wav"),
                      oneSong + problem("Live[line break]Take/last.wav")},
         .rowsAdded = {fine},
         .loaded = last},
    };
    const std::vector<Row> before = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRows(before);
        dialogs.messages.clear();
        c.add();
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_TRUE(Trainer::boolTrackLoaded);
        EXPECT_EQ(Trainer::fileMovie, c.loaded);
        std::vector<std::string> paths, expected;
        for (const Row& row : Rows()) paths.push_back(row[Column::Path]);
        for (const Row& row : before) expected.push_back(row[Column::Path]);
        for (const platform::FolderItem& added : c.rowsAdded)
            expected.push_back(added.AbsolutePath());
        EXPECT_EQ(paths, expected);
        savePlaylistIndex();  // as at the close
        EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());
    }
}

// A song whose container gives too short an estimate, in the playlist: a
// row's marks past the estimate are held to the measured length once it
// comes, not cut at the estimate, and the song added while only the estimate
// was known has its row brought up to the measured length and section.
// Whenever the length arrives (before the load asks for it, between the load
// and the row's settings, or after both), a stored section stays.
TEST_F(PlaylistSongsTest, RowsFollowTheMeasuredLengthNotTheEstimate) {
    using testsupport::LengthArrives;
    // Sixteen minutes, estimated at about two.
    const std::string path = testsupport::estimatedShortMp3(songs.path(), 60).string();
    const double measured = platform::Movie::Open(platform::FolderItem(path))->DurationMBS();
    ASSERT_NEAR(measured, 964, 1);
    const std::string length = platform::Str(platform::SaturatingInt32(measured));
    auto lengthMeasured = [] {
        return testsupport::ProcessEventsUntil(
            [] { return !w().findChild<QTimer*>("songLengthWatch"); }, std::chrono::seconds(60));
    };

    const double estimate =
        platform::Movie::Open(platform::FolderItem(path))->EstimatedDurationMBS();
    ASSERT_LT(estimate, 300);

    // Rows clicked: marks past the estimate; a mark out stored at the
    // estimated end (before an earlier measurement); a mark in set with "i"
    // before the length comes, the mark out still at the estimated end.
    struct Case {
        const char* what;
        LengthArrives arrives;
        std::string start, end;  // as stored
        bool markIn;             // "i" at 1 s
        double heldStart, heldEnd;
    };
    const Case cases[] = {
        {.what = "marks past the estimate",
         .arrives = LengthArrives::WhenReleased,
         .start = "300",
         .end = "400",
         .markIn = false,
         .heldStart = 300,
         .heldEnd = 400},
        {.what = "a mark out stored at the estimated end",
         .arrives = LengthArrives::WhenReleased,
         .start = "300",
         .end = platform::Str(estimate),
         .markIn = false,
         .heldStart = 300,
         .heldEnd = measured},
        {.what = "the length there before the load asks",
         .arrives = LengthArrives::BeforeTheFirstQuestion,
         .start = "300",
         .end = platform::Str(estimate),
         .markIn = false,
         .heldStart = 300,
         .heldEnd = measured},
        {.what = "the length there once the load has asked",
         .arrives = LengthArrives::RightAfterTheFirstQuestion,
         .start = "300",
         .end = platform::Str(estimate),
         .markIn = false,
         .heldStart = 300,
         .heldEnd = measured},
        {.what = "the user's mark in",
         .arrives = LengthArrives::WhenReleased,
         .start = "300",
         .end = "400",
         .markIn = true,
         .heldStart = 1,
         .heldEnd = 400},
    };
    Trainer::intPlaylist = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedLengthCue cue(path, c.arrives);
        SetRows({songRow("Late marks", path,
                         {{Column::SelStart, c.start},
                          {Column::SelEnd, c.end},
                          {Column::Length, length},
                          {Column::Cleared, "1"}})});
        w().lstPlaylist_CellClick(0, 0, 5, 5);
        ASSERT_EQ(marked(), 0);
        if (c.arrives == LengthArrives::WhenReleased) {
            ASSERT_TRUE(w().findChild<QTimer*>("songLengthWatch")) << "the length is to come";
            if (c.markIn) {
                w().MoviePlayer1->player().SetPosition(1);
                testsupport::TypeKey(w(), Qt::Key_I, "i");
            }
            cue.Release();
        }
        ASSERT_TRUE(lengthMeasured());
        EXPECT_EQ(platform::Str(Trainer::intLength), length);
        EXPECT_NEAR(w().MoviePlayer1->player().Duration(), measured, 0.01)
            << "the player plays against the measured length";
        EXPECT_DOUBLE_EQ(Trainer::intSelStart, c.heldStart);
        EXPECT_DOUBLE_EQ(Trainer::intSelEnd, c.heldEnd);
        EXPECT_NEAR(w().WaveformCanvas1->outMarker, c.heldEnd / measured, 1e-9);
        EXPECT_EQ(list().Cell(0, Column::SelStart), platform::Str(c.heldStart));
        // A row applied to a song measured already is stored again at the
        // user's next change only; its mark out still means the song's end.
        EXPECT_EQ(list().Cell(0, Column::SelEnd), c.arrives == LengthArrives::BeforeTheFirstQuestion
                                                      ? c.end
                                                      : platform::Str(c.heldEnd));
    }

    // The loaded song added to the playlist while only its estimate is known.
    testsupport::ScopedLengthCue cue(path, LengthArrives::WhenReleased);
    Trainer::fileInputFile = platform::FolderItem(path);
    w().doLoad();
    addCurrentPlaylist();
    const int added = list().LastIndex();
    ASSERT_EQ(marked(), added);
    ASSERT_LT(platform::Val(list().Cell(added, Column::Length)), 300);
    cue.Release();
    ASSERT_TRUE(lengthMeasured());
    EXPECT_EQ(list().Cell(added, Column::Length), length);
    EXPECT_DOUBLE_EQ(platform::Val(list().Cell(added, Column::SelEnd)), measured);
    EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());
    EXPECT_TRUE(dialogs.messages.empty());
    w().clearPlayer();  // the long song's waveform build ends here
}

TEST_F(PlaylistSongsTest, TheExportWritesTheListWhereTheUserChoosesAndTellsAFailure) {
    fs::path target = songs.path() / "mine.prplaylist";
    dialogs.saveAnswers.push_back(platform::FolderItem(target));
    doExportPlaylist();
    ASSERT_EQ(dialogs.saveTypes.size(), 1u);
    EXPECT_EQ(platform::DialogFilter(dialogs.saveTypes[0]), "practello (*.prplaylist)");
    EXPECT_EQ(dialogs.saveNames[0], "Playlist.prplaylist");
    EXPECT_EQ(ParsePlaylist(platform::ReadWholeFile(target).value_or("")).rows, Rows());

    doExportPlaylist();  // cancelled
    const fs::path nowhere = songs.path() / "none" / "x.prplaylist";
    dialogs.saveAnswers.push_back(platform::FolderItem(nowhere));
    doExportPlaylist();
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Error\nThere was a problem saving the playlist.\n" +
                                       nowhere.string() + ": No such file or directory"});
}

}  // namespace
