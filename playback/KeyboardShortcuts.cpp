// The main window's keyboard shortcuts.

#include "mainwindow/frmMain.h"

bool frmMainWindow::Event_KeyDown(const std::string&) { return false; }
