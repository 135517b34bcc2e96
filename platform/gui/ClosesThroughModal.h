#pragma once
// While an object of this lives, the windows that a modal dialog blocks
// still hear their close buttons: under X11 the window manager's request to
// close such a window (a WM_DELETE_WINDOW message), which Qt drops while the
// dialog runs, closes it as the program's own close() does, on the event
// loop's next turn. Under Wayland the request reaches the window as a
// close() already. GUI thread.

#include <memory>

namespace platform {

class ClosesThroughModal {
  public:
    ClosesThroughModal();
    ~ClosesThroughModal();
    ClosesThroughModal(const ClosesThroughModal&) = delete;
    ClosesThroughModal& operator=(const ClosesThroughModal&) = delete;

  private:
    class Filter;
    std::unique_ptr<Filter> filter_;  // none where there is no X11 connection
};

}  // namespace platform
