#pragma once
// The application's whole menu bar: eight top menus, built at once.
// GUI thread only.

#include "platform/gui/Menu.h"

class MenuBar1Class : public platform::MenuBar {
  public:
    MenuBar1Class();

    // One builder per top menu, run in this order by the constructor.
    void Untitled0();  // FileMenu, the pop-up menu
    void Untitled1();  // HiddenMenu, the application-menu items
    void Untitled2();  // FileMenu2 "File"
    void Untitled3();  // EditMenu
    void Untitled4();  // PlayMenu
    void Untitled5();  // AdjustmentsMenu
    void Untitled7();  // PlaylistMenu
    void Untitled9();  // HelpMenu
};

// The single menu bar, built by the first call.
MenuBar1Class* MenuBar1();
// Releases the single menu bar at program end.
void releaseMenuBar1();
