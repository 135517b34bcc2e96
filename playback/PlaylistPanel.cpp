// Showing and hiding the playlist panel: the window is 1000 pixels wide with
// it and 744 without, which cuts off the list and its five buttons.

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainDesign.h"

void frmMainWindow::checkPlayList() {
    bool shown = Trainer::intPlaylist != 0;
    SetWidth(shown ? frmMainDesign::kWidth : frmMainDesign::kWidthWithoutPlaylist);
}
