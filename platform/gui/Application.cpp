#include "platform/gui/Application.h"

#include <QApplication>

#include "platform/gui/LongTask.h"
#include "platform/gui/Menu.h"

namespace platform {

static Application* registered = nullptr;

Application::~Application() {
    if (registered == this) registered = nullptr;
}

void Application::Register(Application* app) { registered = app; }

Application* Application::Current() { return registered; }

void Application::_AddMenuHandler(const std::string& name, std::function<bool()> handler) {
    handlers_[name] = std::move(handler);
}

bool Application::HasMenuHandler(const std::string& name) const {
    return handlers_.count(name) != 0;
}

bool Application::DispatchMenuItem(const std::string& name) {
    Application* app = registered;
    if (!app) return false;
    auto it = app->handlers_.find(name);
    if (it != app->handlers_.end()) return it->second();
    if (app->MenuBar) {
        MenuItem* item = app->MenuBar->_Lookup(name);
        if (item && item->Kind() == MenuItemKind::QuitMenuItem) {
            app->Quit();
            return true;
        }
    }
    return false;
}

void Application::RaiseEnableMenuItems() {
    if (registered && registered->EnableMenuItems) registered->EnableMenuItems();
}

void Application::Quit() {
    // Asked while a long task runs behind its dialog (the Quit key in the
    // dialog): the task is told to stop, and the quit comes once the code
    // that waits for the task has returned, rather than closing the windows
    // under it.
    if (EndAfterLongTasks(QCoreApplication::instance(), [] {
            if (Application* app = Current()) app->Quit();
        })) {
        return;
    }
    QApplication::closeAllWindows();
    QApplication::quit();
}

}  // namespace platform
