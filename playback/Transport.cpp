// Play, pause, reverse, play marks, repeat and the end of play.

#include "mainwindow/frmMain.h"

void frmMainWindow::playAudio() {}

void frmMainWindow::doReverse() {}

void frmMainWindow::doPause() {}

void frmMainWindow::doPlay() {}

void frmMainWindow::doMarks() {}

void frmMainWindow::doRepeat() {}

void frmMainWindow::MoviePlayer1_Stop() {}

void frmMainWindow::Timer1_Action() {}
