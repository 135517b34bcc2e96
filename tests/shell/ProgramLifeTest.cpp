#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

// The program closed and started again in the same process (as these tests
// do) opens its main window again: each start takes the start values and then
// the preferences of its own support folder, never the state the previous
// program's end left behind.
TEST(ProgramLife, EachStartInTheSameProcessReadsItsOwnPreferences) {
    testsupport::ensureQtApp();
    std::vector<int> volumes, waveforms;
    for (const char* volume : {"40", "200"}) {
        testsupport::ScopedSupportFolder support;
        std::filesystem::create_directories(support.dataHome() / "Practello");
        std::ofstream(support.dataHome() / "Practello" / "Practello.dat", std::ios::binary)
            << "[Volume]\n"
            << volume << "\n";
        QuietTargets targets;
        shell::StartupSteps steps;
        steps.targets = &targets;
        steps.makeDefaultView = shell::_MakeDefaultView;
        QTimer::singleShot(30, [&] {
            volumes.push_back(Trainer::intVolume);
            waveforms.push_back(Trainer::intUseWave);
            MenuBar1()->_Lookup("FileQuit")->action()->trigger();
        });
        EXPECT_EQ(shell::_Main(steps), 0);
    }
    EXPECT_EQ(volumes, (std::vector<int>{40, 200}));
    // The waveform setting the file leaves out keeps its start value.
    EXPECT_EQ(waveforms, (std::vector<int>{1, 1}));
}

}  // namespace
