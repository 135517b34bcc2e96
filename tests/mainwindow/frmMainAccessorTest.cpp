// The main window's accessor and what its Open event finds.

#include <QApplication>

#include "tests/mainwindow/MainWindowFixture.h"

namespace {

// These are the 27 single controls. Together with the 6 arrays of 26 members each, they give the
// expected 27 + 6 * 26 = 183 lookups.
const char* const kDesignNames[] = {
    "MoviePlayer1",     "MoviePlayerW",   "WaveformCanvas1", "lstPlaylist",  "txtInput",
    "BevelButton1",     "labSelStart",    "labSelEnd",       "labTrackInfo", "labCents",
    "labSemi",          "labTempo",       "labPosition",     "labTrackName", "labInOut",
    "imgGreenLight",    "imgYellowLight", "imgGreyLight",    "imgSliderRed", "imgSliderTreble",
    "imgSliderTreble1", "imgSliderBlue",  "Timer1",          "Timer3",       "Timer4",
    "tmrSlider",        "waveTimer",
};
const char* const kArrayNames[] = {"imgButton",     "imgButtonNorm", "imgButtonHigh",
                                   "imgButtonDown", "imgLeftVU",     "imgRightVU"};

// Looks up every design name while its Open event runs.
class ProbingWindow : public frmMainWindow {
  public:
    // Counts the lookups during Event_Open that return a control.
    int found = 0;
    void Event_Open() override {
        // The base Open handler runs first, then every single name and every array member from 0
        // to 25 is looked up.
        frmMainWindow::Event_Open();
        for (const char* name : kDesignNames) found += FindControl(name) != nullptr;
        for (const char* name : kArrayNames)
            for (int i = 0; i < 26; ++i) found += FindControl(name, i) != nullptr;
    }
};

TEST(frmMainOpen, EveryControlCanBeFoundDuringTheOpenEvent) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::TempResources resources;
    ProbingWindow window;
    window.Construct();
    // 27 + 6 * 26 = 183, so every control must already be findable while Open runs.
    EXPECT_EQ(window.found, 27 + 6 * 26);
}

// frmMain() must create a window, return the same pointer on the next call and show it. Exactly
// one top-level widget may be a frmMainWindow.
TEST(frmMainAccessor, MakesOneWindowAndShowsIt) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    frmMainWindow* window = frmMain();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frmMain(), window);
    EXPECT_TRUE(window->isVisible());
    int mainWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        mainWindows += dynamic_cast<frmMainWindow*>(w) != nullptr;
    EXPECT_EQ(mainWindows, 1);
}

}  // namespace
