#pragma once
// The application object: the receiver of application-wide events and of
// menu commands, which are dispatched to handlers recorded by item name.

#include <functional>
#include <map>
#include <string>

#include "platform/files/FolderItem.h"

namespace platform {

class MenuBar;
using MenuBarType = MenuBar;

class Application {
  public:
    Application() = default;
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes app the application; nullptr unregisters.
    static void Register(Application* app);
    // The registered application, or nullptr before there is one.
    static Application* Current();

    MenuBarType* MenuBar = nullptr;

    // Records the handler that runs when the item named name is chosen.
    void _AddMenuHandler(const std::string& name, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& name) const;
    // Runs the handler recorded under name; an item without one is left to
    // the framework (a Quit item then quits). False when nothing handled it.
    static bool DispatchMenuItem(const std::string& name);

    // Raised before any menu or pop-up menu is shown.
    static void RaiseEnableMenuItems();
    std::function<void()> EnableMenuItems;

    // The framework's own quit: closes every window (the main window's close
    // saves and ends the program) and leaves the event loop; while a long
    // task runs behind its dialog, once that task has been told to stop and
    // left (platform/gui/LongTask.h).
    virtual void Quit();

    virtual void Event_Open() {}
    virtual void Event_OpenDocument(const FolderItem&) {}

    // The program's end, as the main window's close runs it: Event_Ending
    // once the program has decided to end, before anything is saved;
    // Event_Saved once the preferences and the playlist are written and the
    // windows are gone, before the workers are told to stop (which may take
    // long: one waiting inside FFmpeg cannot be stopped).
    virtual void Event_Ending() {}
    virtual void Event_Saved() {}

  private:
    std::map<std::string, std::function<bool()>> handlers_;
};

}  // namespace platform
