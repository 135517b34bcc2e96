/*
 * Gives the secondary windows their common behaviour on top of platform::Window. Each is a
 * separate top-level window parented to the main window and deleted once closed, and it is placed
 * only on its first Show. It marks itself closed when a close is accepted, which
 * openSecondaryWindow checks before reusing it.
 */
#include "windows/SecondaryWindow.h"

#include <QCloseEvent>

#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ScreenPlacement.h"

SecondaryWindow::SecondaryWindow(frmMainWindow& main) : main_(main) {
    setParent(&main, Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    SetVisible(false);  // the caller shows it
    // The menu bar's keys (Quit) answer here too, also while this window is
    // modal.
    if (platform::Application* app = platform::Application::Current(); app && app->MenuBar)
        app->MenuBar->ShareShortcuts(this);
}

void SecondaryWindow::Show() {
    if (!isVisible()) placeOnScreen();
    show();
    raise();
    activateWindow();
}

void SecondaryWindow::Close() { close(); }

void SecondaryWindow::centreOnMainWindow() {
    const frmMainWindow& m = main_;
    SetLeft(static_cast<int>(m.Left() + (m.Width() / 2.0 - Width() / 2.0)));
    SetTop(static_cast<int>(m.Top() + (m.Height() / 2.0 - Height() / 2.0)));
}

void SecondaryWindow::placeOnScreen() {
    if (!testAttribute(Qt::WA_Moved)) centreOnMainWindow();
    platform::KeepInsideScreen(*this);
}

void SecondaryWindow::closeEvent(QCloseEvent* e) {
    platform::Window::closeEvent(e);
    // A close that the window's own handler refuses leaves the window open and reusable.
    if (e->isAccepted()) closed_ = true;
}
