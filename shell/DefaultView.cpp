#include "shell/DefaultView.h"

#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "shell/MenuBar1.h"

namespace shell {

void _MakeDefaultView() {
    frmMainWindow* window = frmMain();
    window->setMenuBar(MenuBar1()->qMenuBar());
    MenuBar1()->AttachShortcuts(window);
    if (auto* app = platform::Application::Current())
        app->EnableMenuItems = [] { frmMain()->RaiseEnableMenuItems(); };
}

}  // namespace shell
