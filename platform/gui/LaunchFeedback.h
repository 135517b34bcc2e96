#pragma once
// The launcher's side of a start: a desktop that starts the program gives it
// a launch id (DESKTOP_STARTUP_ID under X11, XDG_ACTIVATION_TOKEN under
// Wayland), shows a busy cursor until the launch ends, and lets a window
// come forward only with that id. A start that hands its files to the
// running program passes its id along; the running program ends that launch
// and comes forward with it. A desktop may set both ids; each platform ends
// its own.
// GUI thread (the X11 helpers: any thread with their own connection).

#include <xcb/xcb.h>

#include <array>
#include <string>
#include <vector>

class QWidget;

namespace platform {

// The ids this process was started with, each perhaps empty.
struct LaunchIds {
    std::string startupId;        // X11: DESKTOP_STARTUP_ID
    std::string activationToken;  // Wayland: XDG_ACTIVATION_TOKEN
};
// Read them before the application object exists: the windowing plugin
// takes them for itself.
LaunchIds LaunchIdsFromEnvironment();

// The id that ends the launch on the windowing platform of that name (Qt's
// platform name): the token under Wayland, the X startup id elsewhere; the
// other when that one is missing.
std::string LaunchIdOn(const std::string& platformName, const LaunchIds& ids);

// Brings every open window of the program forward for a later start, window
// (the main window) over the others and any modal dialog open over it on
// top: ends that start's launch and activates the dialog or the window with
// its id (empty: no launch; they are raised as they are).
void RaiseForLaunch(QWidget& window, const std::string& launchId);

// The startup-notification message that ends the launch id.
std::string StartupRemoveMessage(const std::string& launchId);

// A startup-notification message as X11 client messages carry it: 20 bytes
// each, the message's text with its ending zero, the last padded with zeros.
using StartupMessageChunk = std::array<char, 20>;
std::vector<StartupMessageChunk> StartupMessageChunks(const std::string& message);

// Sends message to every listener on root (the first chunk as
// _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO); false when the
// connection has failed.
bool SendStartupMessage(xcb_connection_t* connection, xcb_window_t root,
                        const std::string& message);

}  // namespace platform
