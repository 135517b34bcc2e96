// Loop files: saving the current settings and reading them back.

#include "mainwindow/frmMain.h"

void frmMainWindow::doSave() {}

platform::FolderItem frmMainWindow::loadLoop(const FolderItem&) { return {}; }
