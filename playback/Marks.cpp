// The mark in and the mark out: setting, clearing and frame nudges.

#include "mainwindow/frmMain.h"

void frmMainWindow::doClear() {}
void frmMainWindow::doMarkOut() {}
void frmMainWindow::doMarkIn() {}
void frmMainWindow::doPlusInFrame() {}
void frmMainWindow::doMinusInFrame() {}
void frmMainWindow::doPlusOutFrame() {}
void frmMainWindow::doMinusOutFrame() {}
void frmMainWindow::highlightMarks() {}
