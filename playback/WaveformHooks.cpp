// The main window's part in the waveform: the cache lookup, stopping a
// build, its time-out and the test export.

#include "mainwindow/frmMain.h"

void frmMainWindow::checkHash(const std::string&) {}

void frmMainWindow::stopWaveThread() {}

void frmMainWindow::waveTimer_Action() {}

void frmMainWindow::WaveformCanvas1_HeadMoved() {}

void frmMainWindow::exportAudio() {}

void frmMainWindow::BevelButton1_Action() {}
