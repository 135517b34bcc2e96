#include "windows/frmUpdate.h"

#include <memory>

// The check itself comes with the secondary windows; until then the window
// holds nothing to show.
void frmUpdateWindow::Show() {}

frmUpdateWindow* frmUpdate() {
    static std::unique_ptr<frmUpdateWindow> window;
    if (!window) window = std::make_unique<frmUpdateWindow>();
    return window.get();
}
