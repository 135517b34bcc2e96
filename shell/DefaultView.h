#pragma once
// The start-up's last step: the main window, with the menu bar above it.

namespace shell {

// Creates the main window (its Open event runs inside), gives it the menu
// bar and its shortcuts, and lets it enable the menu items before a menu shows.
void _MakeDefaultView();

}  // namespace shell
