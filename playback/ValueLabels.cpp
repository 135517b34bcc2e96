// The tempo, semitone and cent labels: the popup slider's hover delay and
// the in-place entry.

#include "mainwindow/frmMain.h"

// The value labels take their presses, so that the release follows.
void frmMainWindow::labTempo_MouseEnter() {}
void frmMainWindow::labTempo_MouseExit() {}
void frmMainWindow::labTempo_MouseMove(int, int) {}
bool frmMainWindow::labTempo_MouseDown(int, int) { return true; }
void frmMainWindow::labTempo_MouseUp(int, int) {}

void frmMainWindow::labSemi_MouseEnter() {}
void frmMainWindow::labSemi_MouseExit() {}
void frmMainWindow::labSemi_MouseMove(int, int) {}
bool frmMainWindow::labSemi_MouseDown(int, int) { return true; }
void frmMainWindow::labSemi_MouseUp(int, int) {}

void frmMainWindow::labCents_MouseEnter() {}
void frmMainWindow::labCents_MouseExit() {}
void frmMainWindow::labCents_MouseMove(int, int) {}
bool frmMainWindow::labCents_MouseDown(int, int) { return true; }
void frmMainWindow::labCents_MouseUp(int, int) {}

void frmMainWindow::tmrSlider_Action() {}

bool frmMainWindow::txtInput_KeyDown(const std::string&) { return false; }

void frmMainWindow::showInput(int, int, int, int, const std::string&, const std::string&) {}

void frmMainWindow::sortInput() {}

void frmMainWindow::closeSlider() {}
