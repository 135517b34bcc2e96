/*
 * Tests how shell::App turns menu choices into calls on its targets. SetUp builds the menu bar,
 * registers the app and adds its menu handlers. Each test then picks an item by name through
 * platform::Application::DispatchMenuItem, or fires the app's open events, and compares the verbs
 * FakeAppTargets recorded, in order. Some tests also set or read Trainer's static fields around a
 * dispatch.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <set>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TrainerScope.h"

namespace {

using Calls = std::vector<std::string>;

class AppDispatch : public ::testing::Test {
  protected:
    testsupport::ScopedTrainer trainer;
    void SetUp() override {
        testsupport::ensureQtApp();
        releaseMenuBar1();
        app.MenuBar = MenuBar1();
        // The app is registered and given its bar before addMenuHandlers runs, and TearDown undoes
        // both, so no test dispatches to an app or bar left by another.
        platform::Application::Register(&app);
        app.addMenuHandlers();
    }
    void TearDown() override {
        platform::Application::Register(nullptr);
        releaseMenuBar1();
    }
    // Clears the record first, so the result holds only this one dispatch's verbs; a dispatch that
    // returns false fails the test, naming the item.
    Calls choose(const std::string& name) {
        targets.calls.clear();
        EXPECT_TRUE(platform::Application::DispatchMenuItem(name)) << name;
        return targets.calls;
    }
    // Declared before app, so targets is built before app{targets} takes it, because members are
    // constructed in declaration order.
    FakeAppTargets targets;
    shell::App app{targets};
};

// One menu item's name and the verbs its choice must record, in the order given.
struct DispatchCase {
    const char* item;
    Calls expected;
};

TEST_F(AppDispatch, EveryBoundItemCallsItsVerbsInOrder) {
    const std::string help = "showURL:https://practello.example/practello/help/";
    const std::vector<DispatchCase> table = {
        {"MenuSettings", {"showPrefs"}},
        {"MenuAboutPractello", {"showAbout"}},
        {"MenuPreferences", {"showPrefs"}},
        {"MenuQuit", {"closeMainWindow"}},
        {"MenuAbout2", {"showAbout"}},
        {"hiddenHelp", {"showHelp", "resetButtons"}},
        {"MenuAddCurrenttoPlaylist", {"addCurrentPlaylist"}},
        {"HelpQuickHelp", {"showHelp", "resetButtons"}},
        {"PlaylistAddCurrenttoPlaylist", {"addCurrentPlaylist"}},
        {"PlaylistExportPlaylist", {"doExportPlaylist"}},
        {"hiddenCheckForUpdate", {"checkUpdate"}},
        {"MenuCheckForUpdate", {"checkUpdate"}},
        {"HelpOnlineHelp", {help}},
        {"MenuOnlineHelp", {help}},
        {"FileOpen", {"doLoad"}},
        {"FileSaveLoop", {"doSave"}},
        {"FileSavePlaylist", {"doExportPlaylist"}},
        {"FileAddtoPlaylist", {"doAddPlaylist"}},
        {"FileRemoveFromPlaylist", {"doDelItem"}},
        {"PlayReversePlay", {"doReverse", "highlightControl0"}},
        {"PlayStop", {"doPause"}},
        {"PlayPlay", {"doPlay", "highlightControl2"}},
        {"PlayPlayMarks", {"doMarks", "highlightControl3"}},
        {"PlayMarkIn", {"doMarkIn"}},
        {"PlayMarkOut", {"doMarkOut"}},
        {"PlayClearMarks", {"doClear"}},
        {"TempoDecreaseTempo", {"doMinusSpeed"}},
        {"TempoIncreaseTempo", {"doPlusSpeed"}},
        {"SemiTonesAddSemiTone", {"doPlusSemi"}},
        {"SemiTonesDecreaseSemiTone", {"doMinusSemi"}},
        {"CentsDecreaseCents", {"doMinusCent"}},
        {"CentsIncreaseCents", {"doPlusCent"}},
        {"SemiTonesResetSemiTones", {"resetSemi"}},
        {"CentsResetCents", {"resetCent"}},
        {"TempoResetTempo", {"resetSpeed"}},
        {"AdjustmentsResetAll", {"resetAll"}},
        {"MenuResetAllAdjustments", {"resetAll"}},
        // The toggles and the confirmation are checked on their own below.
        {"MenuShowPlaylist", {"checkPlayList"}},
        {"PlaylistShowPlaylist", {"checkPlayList"}},
        {"PlayRepeatLoop", {"repeatLit", "doRepeat"}},
    };
    // Gathers each item dispatched here, so it can be compared with the app's bindings after the
    // loop.
    std::set<std::string> covered;
    for (const auto& c : table) {
        EXPECT_EQ(choose(c.item), c.expected) << c.item;
        covered.insert(c.item);
    }
    // The two clear-playlist items are not dispatched here, because their verbs depend on
    // targets.answer; they are added so the count below still matches every binding.
    covered.insert({"MenuClearPlaylist", "PlaylistClearPlaylist"});
    // Every binding is in the table and names an item of the bar.
    EXPECT_EQ(covered.size(), shell::App::kMenuHandlers.size());
    for (const auto& [name, handler] : shell::App::kMenuHandlers) {
        EXPECT_TRUE(covered.count(name)) << name;
        EXPECT_NE(MenuBar1()->_Lookup(name), nullptr) << name;
        // Calls each handler straight through its member pointer, and each must return true.
        EXPECT_TRUE((app.*handler)()) << name;
    }
}

TEST_F(AppDispatch, ChoosingTheMenuActionDispatchesByName) {
    targets.calls.clear();
    // Triggering the bar's own QAction must reach the same handler as a dispatch by name.
    MenuBar1()->_Lookup("PlayMarkIn")->action()->trigger();
    EXPECT_EQ(targets.calls, Calls{"doMarkIn"});
    // Items without a binding reach no handler of the program.
    targets.calls.clear();
    EXPECT_FALSE(platform::Application::DispatchMenuItem("EditCopy"));
    EXPECT_FALSE(platform::Application::DispatchMenuItem("AdjustmentsTempo"));
    // Besides returning false, the unbound names must have recorded no call.
    EXPECT_TRUE(targets.calls.empty());
}

TEST_F(AppDispatch, StopMarksTheStopAsTheUsersBeforePausing) {
    // Cleared first, so a true pauseClickedAtPause shows the dispatch itself set the flag before
    // doPause ran.
    Trainer::boolPauseClicked = false;
    EXPECT_EQ(choose("PlayStop"), Calls{"doPause"});
    EXPECT_TRUE(targets.pauseClickedAtPause);
}

TEST_F(AppDispatch, ShowPlaylistToggles) {
    // 0 becomes 1, while 1, 5 and -1 all become 0, so the menu checks only for zero rather than
    // swapping 0 and 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {5, 0}, {-1, 0}};
    for (auto [before, after] : cases) {
        for (const char* item : {"MenuShowPlaylist", "PlaylistShowPlaylist"}) {
            Trainer::intPlaylist = before;
            choose(item);
            EXPECT_EQ(Trainer::intPlaylist, after) << item << " from " << before;
        }
    }
}

TEST_F(AppDispatch, ClearPlaylistAsksAndClearsOnlyOnYes) {
    const std::string ask = "ask:Clear Playlist?:Are you sure you want to clear the playlist?:36";
    for (const char* item : {"MenuClearPlaylist", "PlaylistClearPlaylist"}) {
        // With answer 6 the rows are deleted; with 7 only resetButtons follows the question.
        // resetButtons runs after either answer.
        targets.answer = 6;
        EXPECT_EQ(choose(item), (Calls{ask, "deleteAllPlaylistRows", "resetButtons"})) << item;
        targets.answer = 7;
        EXPECT_EQ(choose(item), (Calls{ask, "resetButtons"})) << item;
    }
}

TEST_F(AppDispatch, RepeatLoopFlipsTheSharedButtonState) {
    // Starting from 0, the first choice records repeatLit and stores 1; the second records
    // repeatNormal and stores 0. doRepeat follows both.
    Trainer::intButton[SkinButtonIndex::Repeat] = 0;
    EXPECT_EQ(choose("PlayRepeatLoop"), (Calls{"repeatLit", "doRepeat"}));
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Repeat], 1);
    EXPECT_EQ(choose("PlayRepeatLoop"), (Calls{"repeatNormal", "doRepeat"}));
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::Repeat], 0);
}

TEST_F(AppDispatch, OpenDocumentHandsTheFileToTheLoader) {
    targets.calls.clear();
    app.Event_OpenDocument(platform::FolderItem("/music/song.mp3"));
    EXPECT_EQ(targets.calls, Calls{"doLoad"});
    // After the event, the path is left in Trainer::fileInputFile, and doLoad is the only verb
    // recorded.
    EXPECT_EQ(Trainer::fileInputFile.AbsolutePath(), "/music/song.mp3");
}

TEST_F(AppDispatch, OpenHidesThePopUpAndApplicationMenusAndWarnsOnceWithoutSound) {
    targets.soundAvailable = false;
    targets.calls.clear();
    // The menu bar behind the box already shows only the menus a user picks from.
    std::vector<bool> shownBehindTheBox;
    // Runs while the message box is up, so the test sees the menus' visibility at that moment and
    // not only after the box closes.
    targets.whileMessageShows = [&] {
        shownBehindTheBox = {MenuBar1()->Child("FileMenu")->Visible(),
                             MenuBar1()->Child("HiddenMenu")->Visible()};
    };
    app.Event_Open();
    targets.whileMessageShows = nullptr;
    EXPECT_EQ(shownBehindTheBox, (std::vector<bool>{false, false}));
    ASSERT_EQ(targets.calls.size(), 1u);
    // The only call is a message box, and its text must contain "silently".
    EXPECT_EQ(targets.calls[0].rfind("msgBox:", 0), 0u);
    EXPECT_NE(targets.calls[0].find("silently"), std::string::npos);
    EXPECT_FALSE(MenuBar1()->Child("FileMenu")->Visible());
    EXPECT_FALSE(MenuBar1()->Child("HiddenMenu")->Visible());
    EXPECT_TRUE(MenuBar1()->Child("PlayMenu")->Visible());

    // With sound available, the same event records nothing, so no message is shown.
    targets.soundAvailable = true;
    targets.calls.clear();
    app.Event_Open();
    EXPECT_TRUE(targets.calls.empty());
}

}  // namespace
