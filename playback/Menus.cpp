// The Menu button's pop-up and the song-dependent menu items.

#include "mainwindow/frmMain.h"

void frmMainWindow::doMenu() {}

void frmMainWindow::Event_EnableMenuItems() {}
