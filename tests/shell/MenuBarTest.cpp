#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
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
        releaseMenuBar1();
    }
    void TearDown() override {
        platform::Application::Register(nullptr);
        releaseMenuBar1();
    }
};

void walk(const MenuItem& item, const std::function<void(const MenuItem&)>& visit) {
    for (int i = 0; i < item.Count(); ++i) {
        visit(*item.Item(i));
        walk(*item.Item(i), visit);
    }
}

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
    EXPECT_EQ(MenuBar1(), bar);  // built once
    EXPECT_EQ(bar->Count(), 8);
}

TEST_F(MenuBarTest, CountsNamesShortcutsAndKinds) {
    MenuBar1Class* bar = MenuBar1();
    int below = 0, separators = 0, submenus = 0;
    std::set<std::string> lowerNames;
    std::vector<std::string> shortcuts;
    walk(*bar, [&](const MenuItem& item) {
        std::string lower = item.Name();
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_TRUE(lowerNames.insert(lower).second) << item.Name();
        EXPECT_TRUE(item.AutoEnable) << item.Name();
        if (!item.KeyboardShortcut().empty())
            shortcuts.push_back(item.Name() + "=" + item.KeyboardShortcut());
    });
    for (int i = 0; i < bar->Count(); ++i) {
        walk(*bar->Item(i), [&](const MenuItem& item) {
            ++below;
            if (item.IsSeparator()) ++separators;
            if (item.Count() > 0) ++submenus;
        });
    }
    EXPECT_EQ(below, 69);
    EXPECT_EQ(lowerNames.size(), 77u);
    EXPECT_EQ(separators, 18);
    EXPECT_EQ(submenus, 3);
    std::sort(shortcuts.begin(), shortcuts.end());
    EXPECT_EQ(shortcuts,
              (std::vector<std::string>{"EditCopy=Cmd+C", "EditCut=Cmd+X", "EditPaste=Cmd+V",
                                        "EditUndo=Cmd+Z", "FileQuit=Cmd+Q"}));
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
    EXPECT_EQ(childNames(*adjustments->Child("AdjustmentsTempo")),
              (std::vector<std::string>{"TempoIncreaseTempo", "TempoDecreaseTempo",
                                        "TempoSeparator1", "TempoResetTempo"}));
    EXPECT_EQ(childNames(*adjustments->Child("AdjustmentsCents")),
              (std::vector<std::string>{"CentsIncreaseCents", "CentsDecreaseCents",
                                        "CentsSeparator1", "CentsResetCents"}));
    EXPECT_EQ(adjustments->Child("AdjustmentsSemiTone")->Item(0)->Text(), "Increase Semi-Tones");
    EXPECT_EQ(bar->Child("FileMenu")->Count(), 15);
    EXPECT_EQ(bar->Child("EditMenu")->Item(2)->Text(), "Cu&t");
}

TEST_F(MenuBarTest, QtShowsEveryItemWhereTheTableHasIt) {
    // A submenu is appended to its menu before its own items make it a menu;
    // the menu then shows the submenu, not the plain item it started as.
    MenuBar1Class* bar = MenuBar1();
    auto asVector = [](const QList<QAction*>& list) {
        return std::vector<QAction*>(list.begin(), list.end());
    };
    auto actionsOf = [](const MenuItem& item) {
        std::vector<QAction*> actions;
        for (int i = 0; i < item.Count(); ++i) actions.push_back(item.Item(i)->action());
        return actions;
    };
    EXPECT_EQ(asVector(bar->qMenuBar()->actions()), actionsOf(*bar));
    walk(*bar, [&](const MenuItem& item) {
        if (item.Count() == 0) return;
        ASSERT_NE(item.menu(), nullptr) << item.Name();
        EXPECT_EQ(item.action(), item.menu()->menuAction()) << item.Name();
        EXPECT_EQ(asVector(item.menu()->actions()), actionsOf(item)) << item.Name();
    });
    QMenu* tempo = bar->_Lookup("AdjustmentsTempo")->menu();
    ASSERT_NE(tempo, nullptr);
    EXPECT_TRUE(bar->Child("AdjustmentsMenu")->menu()->actions().contains(tempo->menuAction()));
}

TEST_F(MenuBarTest, AccessorsReturnTheirItemsOnceTheApplicationHasTheBar) {
    EXPECT_THROW(PlayPlay(), std::logic_error);  // no application yet
    FakeAppTargets targets;
    shell::App app(targets);
    platform::Application::Register(&app);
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
    for (const auto& [name, accessor] : accessors) {
        MenuItem* item = accessor();
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->Name(), name);
    }
    // A caption change keeps the name, so dispatch and accessors are unaffected.
    MenuShowPlaylist()->SetText("Hide Playlist");
    EXPECT_EQ(MenuShowPlaylist()->Text(), "Hide Playlist");
    EXPECT_EQ(MenuShowPlaylist()->action()->text(), "Hide Playlist");
}

TEST_F(MenuBarTest, EnableMenuItemsIsRaisedBeforeAMenuShows) {
    FakeAppTargets targets;
    shell::App app(targets);
    app.MenuBar = MenuBar1();
    platform::Application::Register(&app);
    int raised = 0;
    app.EnableMenuItems = [&] { ++raised; };
    emit app.MenuBar->Child("PlayMenu")->menu()->aboutToShow();
    emit app.MenuBar->Child("FileMenu")->menu()->aboutToShow();
    EXPECT_EQ(raised, 2);
}

}  // namespace
