#pragma once
// The main window's control event handlers by name ("imgButton_MouseDown"),
// for binding the controls' events at creation.

#include "mainwindow/frmMain.h"
#include "platform/gui/EventBinding.h"

const platform::HandlerTable<frmMainWindow>& frmMainHandlers();
