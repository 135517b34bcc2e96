/*
 * Keeps one object per secondary window class, made with its default constructor on the first
 * accessor call and owned by a function-local static until program exit.
 */
#include "windows/SecondaryWindows.h"

#include <memory>

#include "windows/frmUpdate.h"

namespace {
template <class W>
W* singleInstance() {
    static std::unique_ptr<W> window;
    if (!window) window = std::make_unique<W>();
    return window.get();
}
}  // namespace

frmAboutWindow* frmAbout() { return singleInstance<frmAboutWindow>(); }
frmPrefsWindow* frmPrefs() { return singleInstance<frmPrefsWindow>(); }
frmHelpWindow* frmHelp() { return singleInstance<frmHelpWindow>(); }
frmUpdateWindow* frmUpdate() { return singleInstance<frmUpdateWindow>(); }
