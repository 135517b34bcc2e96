// The playlist list's handlers in the main window and its two timers.

#include "mainwindow/frmMain.h"

bool frmMainWindow::lstPlaylist_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }

bool frmMainWindow::lstPlaylist_CellTextPaint(platform::Graphics&, int, int, int, int) {
    return false;
}

void frmMainWindow::lstPlaylist_GotFocus() {}

bool frmMainWindow::lstPlaylist_DragReorderRows(int, int) { return false; }

void frmMainWindow::lstPlaylist_DoubleClick() {}

bool frmMainWindow::lstPlaylist_CellClick(int, int, int, int) { return false; }

void frmMainWindow::lstPlaylist_CellAction(int, int) {}

// The list keeps its own handling of the click.
bool frmMainWindow::lstPlaylist_MouseDown(int, int) { return false; }

void frmMainWindow::lstPlaylist_MouseEnter() {}

void frmMainWindow::lstPlaylist_MouseExit() {}

void frmMainWindow::Timer3_Action() {}

void frmMainWindow::Timer4_Action() {}
