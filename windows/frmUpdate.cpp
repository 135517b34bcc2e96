#include "windows/frmUpdate.h"

#include <memory>

frmUpdateWindow* frmUpdate() {
    static std::unique_ptr<frmUpdateWindow> window;
    if (!window) window = std::make_unique<frmUpdateWindow>();
    return window.get();
}
