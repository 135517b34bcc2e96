#include "shell/DefaultView.h"

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "shell/MenuBar1.h"
#include "windows/frmUpdate.h"

namespace shell {

void _MakeDefaultView() {
    Trainer::installUpdateCheck([] { frmUpdate()->Show(); });
    frmMainWindow* window = frmMain();
    // Shown again when a closed program starts anew in the same process.
    window->SetVisible(true);
    window->setMenuBar(MenuBar1()->qMenuBar());
    MenuBar1()->AttachShortcuts(window);
    if (auto* app = platform::Application::Current())
        app->EnableMenuItems = [] { frmMain()->RaiseEnableMenuItems(); };
}

}  // namespace shell
