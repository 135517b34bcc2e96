#include "shell/DefaultView.h"

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "shell/MenuBar1.h"
#include "windows/frmUpdate.h"

namespace shell {

void _MakeDefaultView() {
    Trainer::installUpdateCheck([] { frmUpdate()->Show(); });
    // A program closed and started anew in the same process finds its main
    // window built, and the shared state put back to the program's start by
    // the previous end: the window opens again (the start values, then the
    // preferences and the playlist of the support folder), as its creation
    // did the first time.
    const bool reopening = frmMainBuilt();
    frmMainWindow* window = frmMain();
    if (reopening) window->Event_Open();
    // Shown again when a closed program starts anew in the same process.
    window->SetVisible(true);
    window->setMenuBar(MenuBar1()->qMenuBar());
    MenuBar1()->AttachShortcuts(window);
    if (auto* app = platform::Application::Current())
        app->EnableMenuItems = [] { frmMain()->RaiseEnableMenuItems(); };
}

}  // namespace shell
