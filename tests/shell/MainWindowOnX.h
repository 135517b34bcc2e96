#pragma once
// The program's main window on a test's own X server, reached as a user
// reaches it there: found by the process that made it and its title, its
// Menu skin button clicked with the mouse. The thread that made the
// display's watcher.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <QString>
#include <string>

#include "tests/support/OwnXServer.h"

namespace testsupport {

// The main window's content (below its menu bar) is this high.
inline constexpr int kMainWindowContentHeight = 352;
// The middle of the Menu skin button (20, 237, 49 x 31) in that content.
inline constexpr int kMenuButtonX = 44;
inline constexpr int kMenuButtonY = 252;

// The window of process pid titled title, as the window manager keeps it;
// none while there is none.
inline xcb_window_t WindowTitled(RootWatcher& root, pid_t pid, const std::string& title) {
    for (const xcb_window_t w : root.stacking())
        if (root.processOf(w) == pid && root.titleOf(w) == title) return w;
    return XCB_WINDOW_NONE;
}

// Clicks the Menu skin button of main; false while the window's height does
// not count its menu bar yet (or xdotool failed).
inline bool ClickMenuButton(const ManagedDisplay& x, RootWatcher& root, xcb_window_t main) {
    const int menuBar = root.heightOf(main) - kMainWindowContentHeight;
    if (menuBar <= 0) return false;
    return x.xdotool({"mousemove", "--window", QString::number(main), QString::number(kMenuButtonX),
                      QString::number(menuBar + kMenuButtonY), "click", "1"});
}

}  // namespace testsupport
