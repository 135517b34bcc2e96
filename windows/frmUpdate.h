#pragma once
// The update-check window.

#include "windows/SecondaryWindows.h"

class frmUpdateWindow : public SecondaryWindow {};

// The open update-check window, or a new one when none is open.
frmUpdateWindow* frmUpdate();
