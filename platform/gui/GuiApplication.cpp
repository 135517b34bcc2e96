/*
 * Sets up the Qt application, sends exceptions that escape event delivery to one reporter that
 * tests may replace, loads the icon and hides windows at once.
 */
#include "platform/gui/GuiApplication.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdio>
#include <string>

#include "platform/files/Resources.h"
#include "platform/gui/Dialogs.h"

namespace platform {

namespace {
// A function-local static, so the reporter exists before any caller sets it, whatever the order of
// static initialization.
std::function<void(const std::string&)>& reporter() {
    static std::function<void(const std::string&)> r;
    return r;
}
}  // namespace

GuiApplication::GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Practello");
    setOrganizationName("Practello");
    // The desktop entry the desktop matches the windows with (their icon).
    setDesktopFileName("practello");
}

// Returning false after the report tells Qt the event went unhandled; the event loop goes on
// instead of the exception leaving notify.
bool GuiApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportUnhandledError(DescribeCurrentException());
        return false;
    }
}

QIcon ApplicationIcon() {
    static constexpr std::array kSizes = {16, 32, 48, 64, 128, 256};
    QIcon icon;
    const FolderItem folder = ResourcesFolder();
    if (!folder) return icon;
    // Sizes whose file is missing are skipped; if none exists the icon stays null.
    for (int size : kSizes) {
        const FolderItem file = folder.Child("AppIcon" + std::to_string(size) + ".png");
        if (file.Exists())
            icon.addFile(QString::fromStdString(file.AbsolutePath()), QSize(size, size));
    }
    return icon;
}

void HideEveryWindowNow() {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    // X takes the requests to unmap them from a buffer that the event loop
    // sends when it waits next.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Off X11 the native interface is null and nothing is flushed.
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) xcb_flush(c);
}

// Only valid inside a catch block: the bare throw rethrows the exception in flight, giving what()
// for std::exception and "unknown error" for anything else.
std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void SetUnhandledErrorReporter(std::function<void(const std::string&)> r) {
    reporter() = std::move(r);
}

void ReportUnhandledError(const std::string& what) {
    // A set reporter takes the error alone; without one it goes to standard error and then to
    // MsgBox, which a live HeldMessages scope may hold.
    if (reporter()) {
        reporter()(what);
        return;
    }
    std::fprintf(stderr, "Practello: unhandled error: %s\n", what.c_str());
    MsgBox("An unexpected error occurred:\n" + what);
}

}  // namespace platform
