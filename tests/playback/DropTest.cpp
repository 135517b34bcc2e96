// Drops on the main window: the media library's drag data, what one part of
// a drop does, and the window's handling (queued, the last file loaded, over
// the list only where the list is shown).

#include <gtest/gtest.h>

#include "platform/gui/DragItem.h"
#include "playback/DropParts.h"
#include "playback/MediaLibraryDrop.h"
#include "playlist/playlist.h"
#include "tests/playback/LoadingFixture.h"

namespace {

using platform::FolderItem;

std::string entry(const std::string& location) {
    return "<dict><key>Name</key><string>x</string><key>Location</key><string>" + location +
           "</string></dict>";
}

TEST(MediaLibraryDrop, TakesEveryLocalFileLocationInOrder) {
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {.what = "two tracks",
         .data = "<plist>" + entry("file:///Music/a.mp3") + entry("file://localhost/Music/b.m4a") +
                 "</plist>",
         .paths = {"/Music/a.mp3", "/Music/b.m4a"}},
        {.what = "escapes",
         .data = entry("file:///Music/Rock%20&#38;%20Roll.mp3"),
         .paths = {"/Music/Rock & Roll.mp3"}},
        {.what = "an escaped ampersand in the raw text",
         .data = entry("file:///Music/A&#38;B.mp3"),
         .paths = {"/Music/A&B.mp3"}},
        {.what = "no location",
         .data = "<plist><key>Name</key><string>x</string></plist>",
         .paths = {}},
        {.what = "empty data", .data = "", .paths = {}},
        {.what = "no closing tag",
         .data = "<key>Location</key><string>file:///Music/a.mp3",
         .paths = {}},
        {.what = "an unclosed entry after a good one",
         .data = entry("file:///Music/a.mp3") + "<key>Location</key><string>file:///b.mp3",
         .paths = {"/Music/a.mp3"}},
        {.what = "an entry running into the next",
         .data = "<key>Location</key><string>file:///Music/a.mp3"
                 "<key>Location</key><string>file:///Music/b.mp3</string>",
         .paths = {"/Music/b.mp3"}},
        {.what = "not file URLs",
         .data = entry("http://example.com/a.mp3") + entry("/Music/plain-path.mp3") + entry("") +
                 entry("file://server/share/a.mp3") + entry("file:///Music/ok.mp3"),
         .paths = {"/Music/ok.mp3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(mediaLibraryLocations(c.data), c.paths) << c.what;
}

TEST(DropParts, TheLastFileLoadsAndOverTheListTheOthersBecomeRows) {
    struct Case {
        const char* what;
        int files;
        bool overList;
        bool loads;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {.what = "outside the list",
         .files = 3,
         .overList = false,
         .loads = true,
         .steps = {"load C"}},
        {.what = "over the list",
         .files = 3,
         .overList = true,
         .loads = true,
         .steps = {"load C", "row A", "row B", "loaded row"}},
        // A song that did not load adds no row of whatever was loaded before.
        {.what = "over the list, last one not loading",
         .files = 3,
         .overList = true,
         .loads = false,
         .steps = {"load C", "row A", "row B"}},
        {.what = "a single file over the list",
         .files = 1,
         .overList = true,
         .loads = true,
         .steps = {"load A", "loaded row"}},
        {.what = "nothing", .files = 0, .overList = true, .loads = true, .steps = {}},
    };
    for (const Case& c : cases) {
        std::vector<FolderItem> files;
        for (int i = 0; i < c.files; ++i) files.emplace_back(std::string(1, char('A' + i)));
        std::vector<std::string> steps;
        runDropPart(files, c.overList,
                    DropSteps{.load =
                                  [&](const FolderItem& f) {
                                      steps.push_back("load " + f.Name());
                                      return c.loads;
                                  },
                              .addRows =
                                  [&](const std::vector<FolderItem>& rows) {
                                      for (const FolderItem& f : rows)
                                          steps.push_back("row " + f.Name());
                                  },
                              .addLoadedRow = [&] { steps.push_back("loaded row"); }});
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

using Drops = LoadingTest;

TEST_F(Drops, TheLastDroppedFileLoadsOnceTheDropIsOver) {
    makeWindow();
    platform::DragItem drop({song("A.wav"), song("B.wav"), song("C.wav")}, {});
    drop.DropLeft = 100;
    drop.DropTop = 100;
    window->Event_DropObject(drop, 0);
    EXPECT_FALSE(Trainer::boolTrackLoaded);  // not inside the drop itself
    testsupport::ProcessEvents();
    EXPECT_TRUE(Trainer::boolTrackLoaded);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: C.wav");
    EXPECT_EQ(Trainer::intOverPlaylist, 0);
}

TEST_F(Drops, MediaLibrarySongsLoadAfterTheFiles) {
    makeWindow();
    const std::string data = entry("file://" + song("lib1.wav").AbsolutePath()) +
                             entry("file://" + song("lib2.wav").AbsolutePath());
    platform::DragItem drop({song("file.wav")}, {{"itunes", data}});
    window->Event_DropObject(drop, 0);
    testsupport::ProcessEvents();
    EXPECT_EQ(window->labTrackName->Text(), "Filename: lib2.wav");
    EXPECT_TRUE(dialogs.messages.empty());
}

// Four megabytes of entries that never close before the last one: read in
// one pass this drop is instant; a reading that searched the rest of the data
// for each entry would run for many minutes, past the test's time limit.
TEST_F(Drops, AHugeMediaLibraryDropIsReadInOnePass) {
    makeWindow();
    std::string data;
    while (data.size() < (std::size_t{4} << 20)) data += "<key>Location</key><string>";
    data += entry("file://" + song("lib.wav").AbsolutePath());
    platform::DragItem drop({}, {{"itunes", data}});
    window->Event_DropObject(drop, 0);
    testsupport::ProcessEvents();
    EXPECT_EQ(window->labTrackName->Text(), "Filename: lib.wav");
    EXPECT_TRUE(dialogs.messages.empty());
}

// An entry of four megabytes of escaped ampersands: each is read in the
// same pass (a replacement in place moved the rest of the entry for every
// one of them, minutes for this drop). The entry names a file that is no
// song; the song after it loads.
TEST_F(Drops, AHugeEntryOfEscapedAmpersandsIsReadInOnePass) {
    makeWindow();
    std::string escaped;
    while (escaped.size() < (std::size_t{4} << 20)) escaped += "&#38;";
    const std::string huge = entry("file:///" + escaped);
    const std::vector<std::string> paths = mediaLibraryLocations(huge);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "/" + std::string(escaped.size() / 5, '&'));

    platform::DragItem drop({},
                            {{"itunes", huge + entry("file://" + song("lib.wav").AbsolutePath())}});
    window->Event_DropObject(drop, 0);
    testsupport::ProcessEvents();
    EXPECT_EQ(window->labTrackName->Text(), "Filename: lib.wav");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Drops, OverTheListOnlyWhereTheListIsShown) {
    makeWindow();
    const FolderItem a = song("A.wav");
    const int x = window->lstPlaylist->Left() + 10;
    const int y = window->lstPlaylist->Top() + 10;
    struct Case {
        int panel;
        int x, y;
        int over;
    };
    const Case cases[] = {
        {.panel = 1, .x = x, .y = y, .over = 1},
        {.panel = 0, .x = x, .y = y, .over = 0},
        {.panel = 1, .x = 100, .y = 100, .over = 0},
    };
    for (const Case& c : cases) {
        Trainer::intPlaylist = c.panel;
        window->checkPlayList();
        platform::DragItem drop({a}, {});
        drop.DropLeft = c.x;
        drop.DropTop = c.y;
        window->Event_DropObject(drop, 0);
        EXPECT_EQ(Trainer::intOverPlaylist, c.over) << c.panel << " " << c.x;
        testsupport::ProcessEvents();
        EXPECT_TRUE(Trainer::boolTrackLoaded);
    }
}

TEST_F(Drops, OverTheListTheOthersBecomeRowsThenTheLoadedSong) {
    // The playlist works on the program's one main window, which an earlier
    // test in this process may have left with rows and a song, and after
    // other windows were built here it is told again which list is its.
    frmMainWindow* main = frmMain();
    playlist::UseList(main->lstPlaylist);
    main->lstPlaylist->DeleteAllRows();
    main->clearPlayer();
    Trainer::intPlaylist = 1;
    main->checkPlayList();
    platform::DragItem drop({song("A.wav"), song("B.wav"), FolderItem(songs / "gone.wav")}, {});
    drop.DropLeft = main->lstPlaylist->Left() + 10;
    drop.DropTop = main->lstPlaylist->Top() + 10;
    main->Event_DropObject(drop, 0);
    testsupport::ProcessEvents();
    // The last one did not load: no row stands for it (nor for an older song).
    const platform::ListBox& list = *main->lstPlaylist;
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.Cell(0, playlist::Column::Name), "A.wav");
    EXPECT_EQ(list.Cell(1, playlist::Column::Name), "B.wav");

    platform::DragItem again({song("C.wav"), song("D.wav")}, {});
    again.DropLeft = drop.DropLeft;
    again.DropTop = drop.DropTop;
    main->Event_DropObject(again, 0);
    testsupport::ProcessEvents();
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.Cell(2, playlist::Column::Name), "C.wav");
    EXPECT_EQ(list.Cell(3, playlist::Column::Name), "D.wav");
    EXPECT_EQ(list.Cell(3, playlist::Column::Playing), "*");
    EXPECT_EQ(main->labTrackName->Text(), "Filename: D.wav");
    using namespace std::chrono_literals;
    EXPECT_TRUE(testsupport::ProcessEventsUntil(
        [&] { return waveformOf(*main).buildsRunning() == 0; }, 60s));
    main->lstPlaylist->DeleteAllRows();
}

TEST_F(Drops, ADropWithNothingToLoadAsksForNothing) {
    makeWindow();
    platform::DragItem drop({}, {{"itunes", "<plist></plist>"}});
    window->Event_DropObject(drop, 0);
    testsupport::ProcessEvents();
    EXPECT_EQ(dialogs.opens, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
