#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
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
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WidgetInput.h"
#include "windows/SecondaryWindows.h"

namespace {

// Counts the events of one type that reach the objects it watches.
struct EventCounter : QObject {
    explicit EventCounter(QEvent::Type type) : type(type) {}
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == type;
        return false;
    }
    QEvent::Type type;
    int count = 0;
};

struct Outcome {
    int status = -1;
    bool windowVisibleAfter = true;
    bool laterLoopRuns = false;  // an event loop after the program's, as a box's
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
    // What the program left in the queue is delivered; then a loop of this
    // process runs until it is ended, not at once.
    testsupport::ProcessEvents();
    QEventLoop later;
    QTimer::singleShot(0, &later, [&later] { later.exit(1); });
    out.laterLoopRuns = later.exec() == 1;
    return out;
}

const std::set<std::string> kSongItemNames = {"MenuAddCurrenttoPlaylist",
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
    EXPECT_TRUE(out.laterLoopRuns) << "the program's end left a quit behind";
    // Exactly the fifteen song-dependent items follow whether a song is loaded.
    EXPECT_EQ(out.disabledWithoutSong, kSongItemNames);
    EXPECT_TRUE(out.disabledWithSong.empty());
}

TEST(ProgramLife, PopUpQuitTakesTheSamePath) {
    Outcome out = runProgramAndQuitWith("MenuQuit");
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.windowVisibleAfter);
    EXPECT_TRUE(out.laterLoopRuns) << "the program's end left a quit behind";
}

// Ctrl+Q typed in whichever window of the program is in front (the popup
// slider open takes no keyboard: the main window keeps it) ends the program
// through the main window's close, once, which saves the preferences and the
// playlist. The window's own keys still reach it: the Help text copies with
// Ctrl+C, a preferences check box toggles with space.
TEST(ProgramLife, CtrlQFromEveryWindowEndsTheProgramThroughTheMainWindowsClose) {
    testsupport::ensureQtApp();
    // No update check leaves the machine.
    testsupport::ScopedEnv site("PRACTELLO_SITE", "http://127.0.0.1:9");
    struct Case {
        const char* name;
        std::function<QWidget*()> open;  // shows the window and returns it
        std::function<void(QWidget&)> ownKeys;
    } cases[] = {
        {.name = "the main window", .open = [] { return frmMain(); }, .ownKeys = {}},
        {.name = "About", .open = [] { return frmAbout()->Show(), frmAbout(); }, .ownKeys = {}},
        {.name = "Help",
         .open = [] { return frmHelp()->Show(), frmHelp(); },
         .ownKeys =
             [](QWidget& help) {
                 platform::TextArea& text = *frmHelp()->EditField1;
                 text.setFocus();
                 text.selectAll();
                 QGuiApplication::clipboard()->clear();
                 QTest::keyClick(help.windowHandle(), Qt::Key_C, Qt::ControlModifier);
                 EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
                 EXPECT_EQ(QGuiApplication::clipboard()->text(), text.toPlainText());
             }},
        {.name = "Update Check",
         .open = [] { return frmUpdate()->Show(), frmUpdate(); },
         .ownKeys = {}},
        {.name = "Preferences",
         .open = [] { return frmPrefs()->Show(), frmPrefs(); },
         .ownKeys =
             [](QWidget& prefs) {
                 platform::CheckBox& box = *frmPrefs()->CheckBox4;
                 const bool was = box.Value();
                 box.setFocus();
                 QTest::keyClick(prefs.windowHandle(), Qt::Key_Space);
                 EXPECT_NE(box.Value(), was);
             }},
        {.name = "the popup slider open",
         .open =
             [] {
                 Trainer::strSliderType = "speed";
                 frmSlider()->Show();
                 return frmMain();
             },
         .ownKeys = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedSupportFolder support;
        QuietTargets targets;
        shell::StartupSteps steps;
        steps.targets = &targets;
        steps.makeDefaultView = shell::_MakeDefaultView;
        int quits = 0, mainCloses = 0;
        bool typed = false, gaveUp = false;
        EventCounter closes(QEvent::Close);
        QTimer::singleShot(30, [&] {
            QObject::connect(MenuBar1()->_Lookup("FileQuit")->action(), &QAction::triggered,
                             [&] { ++quits; });
            frmMain()->installEventFilter(&closes);
            QWidget* front = c.open();
            if (!testsupport::ShowActive(*front)) return;
            if (c.ownKeys) c.ownKeys(*front);
            typed = true;
            QTest::keyClick(front->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        });
        // Only when the key did not end it.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            gaveUp = true;
            MenuBar1()->_Lookup("FileQuit")->action()->trigger();
        });
        giveUp.start(30000);
        const int status = shell::_Main(steps);
        mainCloses = closes.count;
        frmMain()->removeEventFilter(&closes);
        EXPECT_TRUE(typed) << "the window never came to the front";
        EXPECT_FALSE(gaveUp) << "Ctrl+Q did not end the program";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(mainCloses, 1);
        EXPECT_FALSE(frmMain()->isVisible());
        const std::filesystem::path folder = support.dataHome() / "Practello";
        EXPECT_TRUE(std::filesystem::exists(folder / "Practello.dat"));
        EXPECT_TRUE(std::filesystem::exists(folder / "Playlist.prplaylist"));
    }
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
