#pragma once
// The update-check window.

class frmUpdateWindow {
public:
    void Show();
};

// The open update-check window, or a new one when none is open.
frmUpdateWindow* frmUpdate();
