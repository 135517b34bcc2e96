// The preferences file.

#include "mainwindow/frmMain.h"

void frmMainWindow::savePrefs() {}

void frmMainWindow::loadPrefs() {}
