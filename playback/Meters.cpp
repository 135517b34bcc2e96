// The VU meters.

#include "mainwindow/frmMain.h"

void frmMainWindow::updateVU(int, int) {}

void frmMainWindow::resetVU() {}
