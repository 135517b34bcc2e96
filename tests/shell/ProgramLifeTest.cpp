#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <set>
#include <string>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "shell/DefaultView.h"
#include "shell/LiveAppTargets.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

// The real targets, without the modal box a machine without sound would show.
class QuietTargets : public LiveAppTargets {
  public:
    bool soundOutputAvailable() override { return true; }
    void msgBox(const std::string&) override {}
};

struct Outcome {
    int status = -1;
    bool windowVisibleAfter = true;
    std::set<std::string> disabledWithoutSong;
    std::set<std::string> disabledWithSong;
};

// Runs the program with the real main window and menus, looks at the menus,
// then chooses the quit item given.
Outcome runProgramAndQuitWith(const std::string& quitItem) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    QuietTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    Outcome out;
    auto disabledItems = [] {
        std::set<std::string> names;
        for (int i = 0; i < MenuBar1()->Count(); ++i) {
            const platform::MenuItem* top = MenuBar1()->Item(i);
            std::function<void(const platform::MenuItem&)> visit =
                [&](const platform::MenuItem& m) {
                    for (int j = 0; j < m.Count(); ++j) {
                        if (!m.Item(j)->Enabled()) names.insert(m.Item(j)->Name());
                        visit(*m.Item(j));
                    }
                };
            visit(*top);
        }
        return names;
    };
    QTimer::singleShot(30, [&] {
        Trainer::boolMenuEnabled = false;
        platform::Application::RaiseEnableMenuItems();
        out.disabledWithoutSong = disabledItems();
        Trainer::boolMenuEnabled = true;
        platform::Application::RaiseEnableMenuItems();
        out.disabledWithSong = disabledItems();
        MenuBar1()->_Lookup(quitItem)->action()->trigger();
    });
    out.status = shell::_Main(steps);
    out.windowVisibleAfter = frmMain()->isVisible();
    return out;
}

const std::set<std::string> kSongItems = {"MenuAddCurrenttoPlaylist",
                                          "FileSaveLoop",
                                          "PlayPlay",
                                          "PlayPlayMarks",
                                          "PlayReversePlay",
                                          "PlayStop",
                                          "PlayRepeatLoop",
                                          "PlayMarkIn",
                                          "PlayMarkOut",
                                          "PlayClearMarks",
                                          "AdjustmentsTempo",
                                          "AdjustmentsSemiTone",
                                          "AdjustmentsCents",
                                          "AdjustmentsResetAll",
                                          "PlaylistAddCurrenttoPlaylist"};

TEST(ProgramLife, CtrlQClosesTheMainWindowAndEndsWithStatusZero) {
    Outcome out = runProgramAndQuitWith("FileQuit");
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.windowVisibleAfter);
    // Exactly the fifteen song-dependent items follow whether a song is loaded.
    EXPECT_EQ(out.disabledWithoutSong, kSongItems);
    EXPECT_TRUE(out.disabledWithSong.empty());
}

TEST(ProgramLife, PopUpQuitTakesTheSamePath) {
    Outcome out = runProgramAndQuitWith("MenuQuit");
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.windowVisibleAfter);
}

}  // namespace
