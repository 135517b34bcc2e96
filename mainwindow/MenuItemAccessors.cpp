/*
 * Each accessor below looks up a menu item under its own name in the running application's menu
 * bar, so renaming an accessor also changes the key it looks up.
 */
#include "mainwindow/MenuItemAccessors.h"

#include <stdexcept>
#include <string>

#include "platform/gui/Application.h"

namespace {

// Both checks come before the lookup, so a call made before the application or its menu bar exists
// throws an error that names the item instead of dereferencing nothing.
platform::MenuItem* lookUp(const char* name) {
    platform::Application* app = platform::Application::Current();
    if (!app) throw std::logic_error(std::string("no application for menu item ") + name);
    if (!app->MenuBar) throw std::logic_error(std::string("no menu bar for menu item ") + name);
    return app->MenuBar->_Lookup(name);
}

}  // namespace

// The # turns the argument into a string literal, so FileMenu() looks up "FileMenu".
#define PRACTELLO_MENU_ACCESSOR(name) \
    platform::MenuItem* name() { return lookUp(#name); }

PRACTELLO_MENU_ACCESSOR(FileMenu)
PRACTELLO_MENU_ACCESSOR(HiddenMenu)
PRACTELLO_MENU_ACCESSOR(MenuShowPlaylist)
PRACTELLO_MENU_ACCESSOR(PlaylistShowPlaylist)
PRACTELLO_MENU_ACCESSOR(MenuAddCurrenttoPlaylist)
PRACTELLO_MENU_ACCESSOR(FileSaveLoop)
PRACTELLO_MENU_ACCESSOR(PlayPlay)
PRACTELLO_MENU_ACCESSOR(PlayPlayMarks)
PRACTELLO_MENU_ACCESSOR(PlayReversePlay)
PRACTELLO_MENU_ACCESSOR(PlayStop)
PRACTELLO_MENU_ACCESSOR(PlayRepeatLoop)
PRACTELLO_MENU_ACCESSOR(PlayMarkIn)
PRACTELLO_MENU_ACCESSOR(PlayMarkOut)
PRACTELLO_MENU_ACCESSOR(PlayClearMarks)
PRACTELLO_MENU_ACCESSOR(AdjustmentsTempo)
PRACTELLO_MENU_ACCESSOR(AdjustmentsSemiTone)
PRACTELLO_MENU_ACCESSOR(AdjustmentsCents)
PRACTELLO_MENU_ACCESSOR(AdjustmentsResetAll)
PRACTELLO_MENU_ACCESSOR(PlaylistAddCurrenttoPlaylist)

#undef PRACTELLO_MENU_ACCESSOR
