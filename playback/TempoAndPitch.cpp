// Tempo, semitones and cents: steps, direct values and resets.

#include "mainwindow/frmMain.h"

void frmMainWindow::doMinusSpeed() {}
void frmMainWindow::doPlusSpeed() {}
void frmMainWindow::doMinusSemi() {}
void frmMainWindow::doPlusSemi() {}
void frmMainWindow::doMinusCent() {}
void frmMainWindow::doPlusCent() {}

void frmMainWindow::setSpeed(int) {}
void frmMainWindow::setSemi(int) {}
void frmMainWindow::setCent(int) {}
void frmMainWindow::updatePitch(int) {}

void frmMainWindow::resetSemi() {}
void frmMainWindow::resetCent() {}
void frmMainWindow::resetSpeed() {}
void frmMainWindow::resetAll() {}
