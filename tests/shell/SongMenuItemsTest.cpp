// The menu items that need a song follow the loaded state whenever a menu
// shows, and the Menu button pops up the program's pop-up menu, whose choice
// runs like a choice from the menu bar.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "mainwindow/MenuItemAccessors.h"
#include "tests/shell/ProgramWindowFixture.h"

namespace {

using Accessor = platform::MenuItem* (*)();

const Accessor kSongItems[] = {MenuAddCurrenttoPlaylist,
                               FileSaveLoop,
                               PlayPlay,
                               PlayPlayMarks,
                               PlayReversePlay,
                               PlayStop,
                               PlayRepeatLoop,
                               PlayMarkIn,
                               PlayMarkOut,
                               PlayClearMarks,
                               AdjustmentsTempo,
                               AdjustmentsSemiTone,
                               AdjustmentsCents,
                               AdjustmentsResetAll,
                               PlaylistAddCurrenttoPlaylist};

// Items that stay available without a song.
const char* const kAlwaysItems[] = {
    "MenuResetAllAdjustments", "MenuShowPlaylist",  "MenuClearPlaylist",     "FileOpen",
    "FileSavePlaylist",        "FileAddtoPlaylist", "FileRemoveFromPlaylist"};

class SongMenuItems : public ProgramWindowTest {
  public:
    // Shows the Play menu as the menu bar opens it, and closes it again.
    void showPlayMenu() {
        QMenu* menu = MenuBar1()->Child("PlayMenu")->menu();
        menu->popup(QPoint(0, 0));
        menu->close();
    }
    platform::FolderItem notASong() {
        std::filesystem::path path = songs / "notes.wav";
        std::ofstream(path) << "these are notes, not sound";
        return platform::FolderItem(path);
    }
};

TEST_F(SongMenuItems, FollowTheLoadedStateWheneverAMenuShows) {
    struct Step {
        const char* what;
        std::function<void(SongMenuItems&)> act;
        bool enabled;
    };
    const Step steps[] = {
        {"the program started", [](SongMenuItems&) {}, false},
        {"a song loaded", [](SongMenuItems& t) { EXPECT_TRUE(t.load(t.song())); }, true},
        {"the open dialog cancelled", [](SongMenuItems& t) { t.load({}); }, true},
        {"the player cleared", [](SongMenuItems& t) { t.window->clearPlayer(); }, false},
        {"a song loaded again", [](SongMenuItems& t) { EXPECT_TRUE(t.load(t.song())); }, true},
        {"a file that is no song", [](SongMenuItems& t) { EXPECT_FALSE(t.load(t.notASong())); },
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        showPlayMenu();
        for (Accessor item : kSongItems) EXPECT_EQ(item()->Enabled(), s.enabled) << item()->Name();
        for (const char* name : kAlwaysItems)
            EXPECT_TRUE(MenuBar1()->_Lookup(name)->Enabled()) << name;
    }
    EXPECT_EQ(dialogs.messages.size(), 1u);  // the file that is no song
}

// The pop-up shows the items as they are now, and a choice in it goes the
// menu bar's way.
TEST_F(SongMenuItems, TheMenuButtonPopsUpTheMenuWhoseChoiceRuns) {
    platform::Canvas& menuButton = *window->imgButton(SkinButtonIndex::Menu);
    for (bool withSong : {false, true}) {
        SCOPED_TRACE(withSong ? "with a song" : "without a song");
        if (withSong) {
            ASSERT_TRUE(load(song()));
        }
        targets.calls.clear();
        QMenu* shown = nullptr;
        bool addEnabled = !withSong;
        whilePoppedUp([&] { click(menuButton); },
                      [&](QMenu& menu) {
                          shown = &menu;
                          QAction* add = MenuAddCurrenttoPlaylist()->action();
                          addEnabled = add->isEnabled();
                          if (!addEnabled) return;
                          // The user chooses the item.
                          menu.setActiveAction(add);
                          QTest::keyClick(&menu, Qt::Key_Return);
                      });
        EXPECT_EQ(shown, FileMenu()->menu());
        EXPECT_FALSE(FileMenu()->Visible());  // not in the menu bar
        EXPECT_EQ(addEnabled, withSong);
        EXPECT_EQ(targets.calls, withSong ? std::vector<std::string>{"addCurrentPlaylist"}
                                          : std::vector<std::string>{});
    }
}

}  // namespace
