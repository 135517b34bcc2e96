#pragma once
// An X server of a test's own (Xvfb, on a display it picks), a window
// manager on it (openbox), a listener for the launchers' startup-notification
// messages and the requests to activate a window on its root window, and a
// look at what the window manager keeps there (the stacking order, the active
// window).
// The thread that made them.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class OwnXServer {
  public:
    OwnXServer();  // running() is false where there is no Xvfb
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    bool running() const { return !display_.isEmpty(); }
    std::string display() const { return display_.toStdString(); }

  private:
    QProcess server_;
    QByteArray display_;
};

// openbox managing display's windows while it lives; running() is false
// where there is no openbox (or it did not come up).
class OwnWindowManager {
  public:
    explicit OwnWindowManager(const std::string& display);
    ~OwnWindowManager();
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;
    bool running() const { return running_; }

  private:
    QProcess manager_;
    bool running_ = false;
};

// An X server of its own managed by a window manager, with xdotool to type
// and click at its windows as a user does; missing() names what the machine
// lacks for it (empty when nothing), for the test to skip with.
class ManagedDisplay {
  public:
    ManagedDisplay();
    const std::string& missing() const { return missing_; }
    std::string display() const { return x_.display(); }
    // Runs xdotool with args on the display; false where it failed.
    bool xdotool(const QStringList& args) const;

  private:
    OwnXServer x_;
    std::unique_ptr<OwnWindowManager> manager_;
    std::string missing_;
};

// A client of the display: hears the startup-notification messages and the
// activation requests sent to the root window from the moment it is made,
// reads the root window's properties and shows a window of its own.
class RootWatcher {
  public:
    explicit RootWatcher(const std::string& display);
    bool connected() const;
    xcb_window_t root() const { return root_; }

    // The next whole startup-notification message, or nothing when none came
    // within limit.
    std::optional<std::string> next(std::chrono::milliseconds limit);

    // A request to activate a window (_NET_ACTIVE_WINDOW) as a client sent
    // it to the root window.
    struct Activation {
        xcb_window_t window;
        std::uint32_t source;  // 1: an application, 2: a pager
        std::uint32_t time;    // the server's time of the user's action
    };
    // Those heard so far.
    const std::vector<Activation>& activations();

    // The managed windows, bottom first, and the active one, as the window
    // manager says; the process that made a window, its title, its height.
    std::vector<xcb_window_t> stacking();
    xcb_window_t activeWindow();
    std::optional<pid_t> processOf(xcb_window_t window);
    std::string titleOf(xcb_window_t window);
    int heightOf(xcb_window_t window);
    // The frame the window manager draws around window, on the root window:
    // its place and size, and the height of its title bar (the frame's
    // extent above the window); nothing for a window gone.
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int titleHeight = 0;
    };
    std::optional<Frame> frameOf(xcb_window_t window);
    // Whether the window is on the screen as the X server has it now (a
    // window gone is not).
    bool mapped(xcb_window_t window);
    // Whether a menu of process pid is shown (a mapped window that the
    // window manager does not manage).
    bool menuShown(pid_t pid);

    // The server's time now, as it stamps user actions.
    std::uint32_t serverTime();
    // Maps a plain window titled title, as another program would.
    xcb_window_t showWindow(const std::string& title);

  private:
    void pump();
    xcb_atom_t atom(const char* name);
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t own_ = XCB_WINDOW_NONE;  // for the server's time
    xcb_atom_t begin_ = XCB_ATOM_NONE, more_ = XCB_ATOM_NONE, activate_ = XCB_ATOM_NONE;
    std::string partial_;
    std::deque<std::string> messages_;
    std::vector<Activation> activations_;
    std::optional<std::uint32_t> stamped_;
};

}  // namespace testsupport
