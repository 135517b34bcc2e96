/*
 * Checks the menu bar that MenuBar1() builds, through both its own item tree and the Qt objects
 * behind it. The tests cover the eight top menus, every item below them with its caption and
 * shortcut, the order inside submenus, and that each QMenu holds the same actions as the matching
 * item. They also check that the item accessors throw until a registered application holds the
 * bar, and that showing a menu raises EnableMenuItems. The fixture releases the shared bar before
 * and after each test, and walk and childNames read the tree through Count() and Item().
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/MenuItemAccessors.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/QtTestApp.h"

namespace {

using platform::MenuItem;

class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::ensureQtApp();
        // Released on both sides so that MenuBar1() in a test does not hand back a bar that an
        // earlier test built or renamed items in.
        releaseMenuBar1();
    }
    void TearDown() override {
        // Two tests register an App that lives on their own stack, so it must be unregistered
        // before it is destroyed.
        platform::Application::Register(nullptr);
        releaseMenuBar1();
    }
};

// Depth-first and pre-order: each child is visited before its own children, and the item passed in
// is never visited itself. An item with Count() 0 visits nothing.
void walk(const MenuItem& item, const std::function<void(const MenuItem&)>& visit) {
    for (int i = 0; i < item.Count(); ++i) {
        visit(*item.Item(i));
        walk(*item.Item(i), visit);
    }
}

// Only the direct children, in the order the item holds them.
std::vector<std::string> childNames(const MenuItem& item) {
    std::vector<std::string> names;
    for (int i = 0; i < item.Count(); ++i) names.push_back(item.Item(i)->Name());
    return names;
}

TEST_F(MenuBarTest, EightTopMenusInOrderWithTheirCaptions) {
    MenuBar1Class* bar = MenuBar1();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"FileMenu", "&Menu"},        {"HiddenMenu", "hidden"}, {"FileMenu2", "File"},
        {"EditMenu", "&Edit"},        {"PlayMenu", "Play"},     {"AdjustmentsMenu", "Adjustments"},
        {"PlaylistMenu", "Playlist"}, {"HelpMenu", "Help"}};
    ASSERT_EQ(bar->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(bar->Item(i)->Name(), expected[i].first);
        EXPECT_EQ(bar->Item(i)->Text(), expected[i].second);
    }
    // A second call must return the same bar without appending its menus again, so the count is
    // still 8.
    EXPECT_EQ(MenuBar1(), bar);  // built once
    EXPECT_EQ(bar->Count(), 8);
}

// Every item below the top menus, in the order the bar holds them: the menu
// or submenu that holds it, its name, its caption ("-" for a separator) and
// its shortcut.
struct ItemRow {
    const char* parent;
    const char* name;
    const char* caption;
    // The default of "" matches items whose KeyboardShortcut() is empty. line() still appends it
    // after a space, so both sides end in the same trailing space.
    const char* shortcut = "";
};

// The rows follow the same depth-first order as the traversal below, so a submenu's row comes just
// before its own items (AdjustmentsTempo, then its four). Per menu: FileMenu 15, HiddenMenu 4,
// FileMenu2 7, EditMenu 6, PlayMenu 11, AdjustmentsMenu 18 with its submenus, PlaylistMenu 6 and
// HelpMenu 2, which makes 69 rows.
const ItemRow kItems[] = {
    {"FileMenu", "MenuAbout2", "About Practello"},
    {"FileMenu", "MenuPreferences", "Preferences..."},
    {"FileMenu", "MenuSeparator1", "-"},
    {"FileMenu", "MenuShowPlaylist", "Show Playlist"},
    {"FileMenu", "MenuAddCurrenttoPlaylist", "Add Current to Playlist"},
    {"FileMenu", "MenuClearPlaylist", "Clear Playlist"},
    {"FileMenu", "MenuSeparator2", "-"},
    {"FileMenu", "MenuCheckForUpdate", "Check For Update..."},
    {"FileMenu", "MenuSeparator3", "-"},
    {"FileMenu", "hiddenHelp", "Quick Help"},
    {"FileMenu", "MenuOnlineHelp", "Online Help..."},
    {"FileMenu", "MenuSeparator4", "-"},
    {"FileMenu", "MenuResetAllAdjustments", "Reset All Adjustments"},
    {"FileMenu", "MenuSeparator5", "-"},
    {"FileMenu", "MenuQuit", "Quit"},
    {"HiddenMenu", "MenuAboutPractello", "About Practello"},
    {"HiddenMenu", "MenuSettings", "Preferences..."},
    {"HiddenMenu", "hiddenCheckForUpdate", "Check For Update..."},
    {"HiddenMenu", "FileQuit", "Quit", "Cmd+Q"},
    {"FileMenu2", "FileOpen", "Open..."},
    {"FileMenu2", "FileSeparator1", "-"},
    {"FileMenu2", "FileSaveLoop", "Save Loop..."},
    {"FileMenu2", "FileSavePlaylist", "Save Playlist..."},
    {"FileMenu2", "FileSeparator2", "-"},
    {"FileMenu2", "FileAddtoPlaylist", "Add to Playlist..."},
    {"FileMenu2", "FileRemoveFromPlaylist", "Remove From Playlist"},
    {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},
    {"EditMenu", "EditSeparator1", "-"},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V"},
    {"EditMenu", "EditClear", "Clear"},
    {"PlayMenu", "PlayPlay", "Play"},
    {"PlayMenu", "PlayPlayMarks", "Play Marks"},
    {"PlayMenu", "PlayReversePlay", "Reverse Play"},
    {"PlayMenu", "PlaySeparator1", "-"},
    {"PlayMenu", "PlayStop", "Stop"},
    {"PlayMenu", "PlaySeparator2", "-"},
    {"PlayMenu", "PlayRepeatLoop", "Repeat Loop"},
    {"PlayMenu", "PlaySeparator3", "-"},
    {"PlayMenu", "PlayMarkIn", "Mark In"},
    {"PlayMenu", "PlayMarkOut", "Mark Out"},
    {"PlayMenu", "PlayClearMarks", "Clear Marks"},
    {"AdjustmentsMenu", "AdjustmentsTempo", "Tempo"},
    {"AdjustmentsTempo", "TempoIncreaseTempo", "Increase Tempo"},
    {"AdjustmentsTempo", "TempoDecreaseTempo", "Decrease Tempo"},
    {"AdjustmentsTempo", "TempoSeparator1", "-"},
    {"AdjustmentsTempo", "TempoResetTempo", "Reset Tempo"},
    {"AdjustmentsMenu", "AdjustmentsSeparator1", "-"},
    {"AdjustmentsMenu", "AdjustmentsSemiTone", "Semi-Tones"},
    {"AdjustmentsSemiTone", "SemiTonesAddSemiTone", "Increase Semi-Tones"},
    {"AdjustmentsSemiTone", "SemiTonesDecreaseSemiTone", "Decrease Semi-Tones"},
    {"AdjustmentsSemiTone", "SemiTonesSeparator1", "-"},
    {"AdjustmentsSemiTone", "SemiTonesResetSemiTones", "Reset Semi-Tones"},
    {"AdjustmentsMenu", "AdjustmentsCents", "Cents"},
    {"AdjustmentsCents", "CentsIncreaseCents", "Increase Cents"},
    {"AdjustmentsCents", "CentsDecreaseCents", "Decrease Cents"},
    {"AdjustmentsCents", "CentsSeparator1", "-"},
    {"AdjustmentsCents", "CentsResetCents", "Reset Cents"},
    {"AdjustmentsMenu", "AdjustmentsSeparator2", "-"},
    {"AdjustmentsMenu", "AdjustmentsResetAll", "Reset All"},
    {"PlaylistMenu", "PlaylistShowPlaylist", "Show Playlist"},
    {"PlaylistMenu", "PlaylistSeparator1", "-"},
    {"PlaylistMenu", "PlaylistAddCurrenttoPlaylist", "Add Current to Playlist"},
    {"PlaylistMenu", "PlaylistClearPlaylist", "Clear Playlist"},
    {"PlaylistMenu", "PlaylistSeparator2", "-"},
    {"PlaylistMenu", "PlaylistExportPlaylist", "Export Playlist..."},
    {"HelpMenu", "HelpQuickHelp", "Quick Help"},
    {"HelpMenu", "HelpOnlineHelp", "Online Help..."},
};

TEST_F(MenuBarTest, EveryItemShowsItsCaptionAndShortcutWhereTheBarHoldsIt) {
    MenuBar1Class* bar = MenuBar1();
    // One item as the user meets it: where it stands, its name, the caption
    // Qt shows and its shortcut.
    auto line = [](std::string_view parent, std::string_view name, std::string_view caption,
                   std::string_view shortcut) {
        // For example, {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"} gives: EditMenu > EditUndo
        // "&Undo" Cmd+Z.
        return std::string(parent) + " > " + std::string(name) + " \"" + std::string(caption) +
               "\" " + std::string(shortcut);
    };
    std::vector<std::string> seen;
    std::set<std::string> lowerNames;  // names are distinct, also when case is ignored
    // Lowercasing first means two names that differ only in case collide in the set and fail here.
    auto distinct = [&](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        EXPECT_TRUE(lowerNames.insert(name).second) << name;
    };
    std::function<void(const MenuItem&)> below = [&](const MenuItem& parent) {
        for (int i = 0; i < parent.Count(); ++i) {
            const MenuItem& item = *parent.Item(i);
            // What Qt shows: a separator is a line without a caption.
            const QAction* action = item.action();
            // The caption compared is the QAction's text, not item.Text(), so the test checks what
            // Qt holds. A separator counts as "-" whatever its text.
            const std::string shown = action->isSeparator() ? "-" : action->text().toStdString();
            // This is the item's own shortcut string, written with Cmd. What Qt made of it is
            // checked separately below.
            seen.push_back(line(parent.Name(), item.Name(), shown, item.KeyboardShortcut()));
            distinct(item.Name());
            // Only items below the top menus are checked here, since the top menus are never
            // passed to below as items.
            EXPECT_TRUE(item.AutoEnable) << item.Name();
            below(item);
        }
    };
    // Top menus go through the name check but never into seen, so seen holds only the 69 rows of
    // kItems.
    for (int i = 0; i < bar->Count(); ++i) {
        distinct(bar->Item(i)->Name());
        below(*bar->Item(i));
    }
    // An ASSERT, so a missing or extra item stops the test before kItems could be indexed past its
    // end.
    ASSERT_EQ(seen.size(), std::size(kItems));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const ItemRow& row = kItems[i];
        EXPECT_EQ(seen[i], line(row.parent, row.name, row.caption, row.shortcut)) << "item " << i;
    }
    // 8 top menus plus the 69 items below them gives 77, all distinct even when case is ignored.
    EXPECT_EQ(lowerNames.size(), 77u);
    // Ctrl stands in for Cmd.
    EXPECT_EQ(bar->_Lookup("FileQuit")->action()->shortcut().toString(), "Ctrl+Q");

    using K = platform::MenuItemKind;
    EXPECT_EQ(bar->_Lookup("MenuAboutPractello")->Kind(), K::AppleMenuItem);
    EXPECT_EQ(bar->_Lookup("hiddenCheckForUpdate")->Kind(), K::AppleMenuItem);
    EXPECT_EQ(bar->_Lookup("MenuSettings")->Kind(), K::PrefsMenuItem);
    EXPECT_EQ(bar->_Lookup("FileQuit")->Kind(), K::QuitMenuItem);
    EXPECT_EQ(bar->_Lookup("MenuAboutPractello")->action()->menuRole(), QAction::AboutRole);
    EXPECT_EQ(bar->_Lookup("MenuSettings")->action()->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(bar->_Lookup("FileQuit")->action()->menuRole(), QAction::QuitRole);
    // MenuQuit has the same caption as FileQuit, yet it keeps NoRole: only the item of kind
    // QuitMenuItem gets Qt's quit role.
    EXPECT_EQ(bar->_Lookup("MenuQuit")->action()->menuRole(), QAction::NoRole);
}

TEST_F(MenuBarTest, SubmenusAndTheirOrder) {
    MenuBar1Class* bar = MenuBar1();
    MenuItem* adjustments = bar->Child("AdjustmentsMenu");
    // No separator between Semi-Tones and Cents.
    EXPECT_EQ(childNames(*adjustments),
              (std::vector<std::string>{"AdjustmentsTempo", "AdjustmentsSeparator1",
                                        "AdjustmentsSemiTone", "AdjustmentsCents",
                                        "AdjustmentsSeparator2", "AdjustmentsResetAll"}));
    // The Semi-Tones submenu gets only a spot check below, of the caption of its first item.
    EXPECT_EQ(childNames(*adjustments->Child("AdjustmentsTempo")),
              (std::vector<std::string>{"TempoIncreaseTempo", "TempoDecreaseTempo",
                                        "TempoSeparator1", "TempoResetTempo"}));
    EXPECT_EQ(childNames(*adjustments->Child("AdjustmentsCents")),
              (std::vector<std::string>{"CentsIncreaseCents", "CentsDecreaseCents",
                                        "CentsSeparator1", "CentsResetCents"}));
    EXPECT_EQ(adjustments->Child("AdjustmentsSemiTone")->Item(0)->Text(), "Increase Semi-Tones");
    EXPECT_EQ(bar->Child("FileMenu")->Count(), 15);
    // Index 2 is EditCut, because EditSeparator1 sits at index 1. The caption keeps its & mnemonic
    // marker.
    EXPECT_EQ(bar->Child("EditMenu")->Item(2)->Text(), "Cu&t");
}

TEST_F(MenuBarTest, QtShowsEveryItemWhereTheTableHasIt) {
    // A submenu is appended to its menu before its own items make it a menu;
    // the menu then shows the submenu, not the plain item it started as.
    MenuBar1Class* bar = MenuBar1();
    // Copies the QList into a std::vector so the two sides of each EXPECT_EQ have the same type.
    auto asVector = [](const QList<QAction*>& list) {
        return std::vector<QAction*>(list.begin(), list.end());
    };
    auto actionsOf = [](const MenuItem& item) {
        std::vector<QAction*> actions;
        for (int i = 0; i < item.Count(); ++i) actions.push_back(item.Item(i)->action());
        return actions;
    };
    // Same QAction pointers in the same order, not just equal captions.
    EXPECT_EQ(asVector(bar->qMenuBar()->actions()), actionsOf(*bar));
    walk(*bar, [&](const MenuItem& item) {
        // Leaves have no QMenu to check.
        if (item.Count() == 0) return;
        ASSERT_NE(item.menu(), nullptr) << item.Name();
        // The item's action must be the menu's own menuAction, which shows that the plain action
        // it started with was replaced.
        EXPECT_EQ(item.action(), item.menu()->menuAction()) << item.Name();
        EXPECT_EQ(asVector(item.menu()->actions()), actionsOf(item)) << item.Name();
    });
    QMenu* tempo = bar->_Lookup("AdjustmentsTempo")->menu();
    ASSERT_NE(tempo, nullptr);
    // The submenu's menuAction, not an earlier plain action, is what its parent menu holds.
    EXPECT_TRUE(bar->Child("AdjustmentsMenu")->menu()->actions().contains(tempo->menuAction()));
}

TEST_F(MenuBarTest, AccessorsReturnTheirItemsOnceTheApplicationHasTheBar) {
    // The accessors reach the bar only through the registered application, so they throw while
    // none is registered.
    EXPECT_THROW(PlayPlay(), std::logic_error);  // no application yet
    FakeAppTargets targets;
    shell::App app(targets);
    platform::Application::Register(&app);
    // A registered application that does not yet hold a bar still makes the accessors throw.
    EXPECT_THROW(PlayPlay(), std::logic_error);  // no menu bar yet
    app.MenuBar = MenuBar1();
    const std::vector<std::pair<std::string, MenuItem* (*)()>> accessors = {
        {"FileMenu", FileMenu},
        {"HiddenMenu", HiddenMenu},
        {"MenuShowPlaylist", MenuShowPlaylist},
        {"PlaylistShowPlaylist", PlaylistShowPlaylist},
        {"MenuAddCurrenttoPlaylist", MenuAddCurrenttoPlaylist},
        {"FileSaveLoop", FileSaveLoop},
        {"PlayPlay", PlayPlay},
        {"PlayPlayMarks", PlayPlayMarks},
        {"PlayReversePlay", PlayReversePlay},
        {"PlayStop", PlayStop},
        {"PlayRepeatLoop", PlayRepeatLoop},
        {"PlayMarkIn", PlayMarkIn},
        {"PlayMarkOut", PlayMarkOut},
        {"PlayClearMarks", PlayClearMarks},
        {"AdjustmentsTempo", AdjustmentsTempo},
        {"AdjustmentsSemiTone", AdjustmentsSemiTone},
        {"AdjustmentsCents", AdjustmentsCents},
        {"AdjustmentsResetAll", AdjustmentsResetAll},
        {"PlaylistAddCurrenttoPlaylist", PlaylistAddCurrenttoPlaylist},
    };
    // Each accessor returns the item whose name it bears; a null result stops the test before
    // Name() is called.
    for (const auto& [name, accessor] : accessors) {
        MenuItem* item = accessor();
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->Name(), name);
    }
    // A caption change keeps the name, so dispatch and accessors are unaffected.
    MenuShowPlaylist()->SetText("Hide Playlist");
    EXPECT_EQ(MenuShowPlaylist()->Text(), "Hide Playlist");
    // SetText has to update both the item's Text and the QAction that Qt shows.
    EXPECT_EQ(MenuShowPlaylist()->action()->text(), "Hide Playlist");
}

TEST_F(MenuBarTest, EnableMenuItemsIsRaisedBeforeAMenuShows) {
    FakeAppTargets targets;
    shell::App app(targets);
    // Here the bar is set before Register, the reverse of the order in the previous test.
    app.MenuBar = MenuBar1();
    platform::Application::Register(&app);
    int raised = 0;
    app.EnableMenuItems = [&] { ++raised; };
    // Emitting aboutToShow directly stands for a menu being shown, without opening any window.
    emit app.MenuBar->Child("PlayMenu")->menu()->aboutToShow();
    emit app.MenuBar->Child("FileMenu")->menu()->aboutToShow();
    // Each menu shown raises the handler once, so two menus give 2.
    EXPECT_EQ(raised, 2);
}

}  // namespace
