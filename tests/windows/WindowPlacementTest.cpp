// Every window the program opens comes inside the screen's available area,
// title bar included, wherever the main window stands: the secondary windows,
// the popup slider and the message boxes. The test screen is the offscreen
// platform's (800 x 800), narrower than the main window with its playlist.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/gui/Dialogs.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/ScopedEnv.h"
#include "tests/windows/HelpText.h"
#include "windows/frmAbout.h"
#include "windows/frmHelp.h"
#include "windows/frmPrefs.h"
#include "windows/frmSlider.h"
#include "windows/frmUpdate.h"

namespace {

using testsupport::ProcessEvents;

class WindowPlacement : public MainWindowTest {
  protected:
    void prepareResources() override { testsupport::writeHelpText(resources.path()); }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The main window, frame included, with its top left corner at (x, y).
    void placeMain(int x, int y) {
        window->move(x, y);
        ProcessEvents();
    }
    // The window's place, frame included, as the window system has it.
    static QRect frameOf(const QWidget& w) { return w.frameGeometry(); }

    testsupport::ScopedEnv site{"PRACTELLO_SITE", "http://127.0.0.1:9"};  // no check leaves
};

// Opens a secondary window as its menu does; its frame once shown.
template <class W>
QRect openAndMeasure(frmMainWindow& main, const std::function<void(W&)>& check = {}) {
    W* w = openSecondaryWindow<W>(main);
    w->Show();
    ProcessEvents();
    const QRect frame = w->frameGeometry();
    if (check) check(*w);
    w->Close();
    ProcessEvents();
    return frame;
}

TEST_F(WindowPlacement, SecondaryWindowsOpenInsideTheScreen) {
    ASSERT_LT(available().width(), 1000) << "the test wants a small screen";
    struct Case {
        const char* where;
        int mainWidth, x, y;
    } cases[] = {
        {"at the top left, playlist hidden", 744, 0, 0},
        {"at the top left, playlist shown (wider than the screen)", 1000, 0, 0},
        {"at the bottom right", 744, 500, 600},
        {"partly above and left of the screen", 744, -300, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        window->SetWidth(c.mainWidth);
        placeMain(c.x, c.y);
        EXPECT_TRUE(available().contains(openAndMeasure<frmPrefsWindow>(*window))) << "Preferences";
        EXPECT_TRUE(available().contains(openAndMeasure<frmAboutWindow>(*window))) << "About";
        EXPECT_TRUE(available().contains(openAndMeasure<frmUpdateWindow>(*window))) << "Update";
        EXPECT_TRUE(available().contains(openAndMeasure<frmHelpWindow>(*window))) << "Help";
    }
}

// Preferences (401 high) over the main window (352 high) at the top of the
// screen: centred it would stick out 25 pixels above it. It comes down just
// enough and stays centred across.
TEST_F(WindowPlacement, PreferencesAtTheTopOfTheScreenComesDownJustEnough) {
    window->SetWidth(744);
    placeMain(20, 0);
    openAndMeasure<frmPrefsWindow>(*window, [&](frmPrefsWindow& prefs) {
        EXPECT_EQ(prefs.frameGeometry().top(), available().top());
        EXPECT_EQ(prefs.Left() - window->Left(), 178);  // (744 - 388) / 2
        EXPECT_EQ(prefs.Height(), 401);
    });
    // Opened again somewhere with room, it is centred as before.
    placeMain(20, 120);
    openAndMeasure<frmPrefsWindow>(
        *window, [&](frmPrefsWindow& prefs) { EXPECT_EQ(prefs.Top() - window->Top(), -25); });
}

TEST_F(WindowPlacement, AWindowShownAgainStaysWhereItIs) {
    placeMain(0, 0);
    frmAboutWindow* about = openSecondaryWindow<frmAboutWindow>(*window);
    about->Show();
    ProcessEvents();
    about->move(-100, -100);  // the user dragged it partly off the screen
    ProcessEvents();
    const QPoint dragged = about->pos();
    EXPECT_EQ(openSecondaryWindow<frmAboutWindow>(*window), about);
    about->Show();
    ProcessEvents();
    EXPECT_EQ(about->pos(), dragged);
    about->Close();
    ProcessEvents();
}

TEST_F(WindowPlacement, ThePopupSliderOpensWhereTheScreenShowsIt) {
    placeMain(0, -150);  // the tempo label's slider would open above the screen
    frmSliderWindow* s = openPopupSlider(*window);
    s->SetTop(window->Top() + 35);
    s->SetLeft(window->Left() + 448);
    s->Show();
    ProcessEvents();
    const QRect place(s->mapToGlobal(QPoint(0, 0)), s->size());
    EXPECT_TRUE(available().contains(place)) << place.y();
    EXPECT_EQ(s->Left(), window->Left() + 448);  // across unchanged
    s->Close();
    ProcessEvents();

    placeMain(0, 100);  // the whole window on the screen: where it was aimed
    s = openPopupSlider(*window);
    s->SetTop(window->Top() + 35);
    s->SetLeft(window->Left() + 448);
    s->Show();
    EXPECT_EQ(s->y(), 35);
    s->Close();
    ProcessEvents();
}

// The message boxes are placed by the framework over the active window; they
// too come inside the screen.
TEST_F(WindowPlacement, MessageBoxesOpenInsideTheScreen) {
    for (QPoint at : {QPoint(-500, -300), QPoint(600, 500)}) {
        placeMain(at.x(), at.y());
        QRect box;
        QTimer poll;
        poll.callOnTimeout([&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                box = modal->frameGeometry();
                modal->close();
            }
        });
        poll.start(10);
        platform::MsgBox("There was a problem saving the preferences.");
        poll.stop();
        EXPECT_FALSE(box.isNull());
        EXPECT_TRUE(available().contains(box)) << at.x() << "," << at.y();
    }
}

}  // namespace
