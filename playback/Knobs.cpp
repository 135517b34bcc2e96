// The volume, treble, bass and pan knobs and the tone and balance setters.

#include "mainwindow/frmMain.h"

// Every knob takes its press, so that its drag and release follow.
bool frmMainWindow::imgSliderRed_MouseDown(int, int) { return true; }
void frmMainWindow::imgSliderRed_MouseDrag(int, int) {}
void frmMainWindow::imgSliderRed_MouseUp(int, int) {}

bool frmMainWindow::imgSliderTreble_MouseDown(int, int) { return true; }
void frmMainWindow::imgSliderTreble_MouseDrag(int, int) {}
void frmMainWindow::imgSliderTreble_MouseUp(int, int) {}

bool frmMainWindow::imgSliderTreble1_MouseDown(int, int) { return true; }
void frmMainWindow::imgSliderTreble1_MouseDrag(int, int) {}
void frmMainWindow::imgSliderTreble1_MouseUp(int, int) {}

bool frmMainWindow::imgSliderBlue_MouseDown(int, int) { return true; }
void frmMainWindow::imgSliderBlue_MouseDrag(int, int) {}
void frmMainWindow::imgSliderBlue_MouseUp(int, int) {}

void frmMainWindow::positionSliders() {}

void frmMainWindow::setTreble(int) {}

void frmMainWindow::setBass(int) {}

void frmMainWindow::setPan(int) {}
