#pragma once
// Lighting one skin button: its lit state and its lit picture. GUI thread.

class frmMainWindow;

void lightSkinButton(frmMainWindow& window, int index);
