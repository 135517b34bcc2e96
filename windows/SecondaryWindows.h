#pragma once
// The secondary windows, each a single instance reached through an accessor
// named like its class: the open window, or a new one. GUI thread.

#include "windows/frmAbout.h"
#include "windows/frmHelp.h"
#include "windows/frmPrefs.h"
#include "windows/frmSlider.h"
#include "windows/frmUpdate.h"
