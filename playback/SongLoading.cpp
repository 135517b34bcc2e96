// Loading a song: the loading flow, the player's clearing and the settings a
// new song receives.

#include "mainwindow/frmMain.h"

void frmMainWindow::doLoad() {}

void frmMainWindow::doLoad2() {}

bool frmMainWindow::loadTrack(const FolderItem&) { return false; }

void frmMainWindow::clearPlayer() {}

void frmMainWindow::checkShowWave() {}
