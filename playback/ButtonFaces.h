#pragma once
// The faces of the main window's skin buttons: each shows its lit or its
// normal picture, and the lit state (Trainer::intButton) says which. GUI
// thread only.

class frmMainWindow;

// Shows the button's lit or normal picture, leaving its state as it is.
void showSkinButtonFace(frmMainWindow& window, int index, bool lit);

// Sets the button's lit state and shows the picture for it.
void setSkinButton(frmMainWindow& window, int index, bool lit);

// Shows the picture the button's state asks for.
void showSkinButtonState(frmMainWindow& window, int index);
