// The main window's opening, closing and drops.

#include "mainwindow/frmMain.h"

void frmMainWindow::Event_Open() {}

void frmMainWindow::Event_Close() {}

void frmMainWindow::Event_DropObject(platform::DragItem&, int) {}
