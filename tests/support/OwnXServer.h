#pragma once
// An X server of a test's own (Xvfb, on a display it picks) and a listener
// for the launchers' startup-notification messages on its root window.
// The thread that made them.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QProcess>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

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

// Hears the startup-notification messages sent to the root window from the
// moment it is made, each whole.
class StartupMessageListener {
  public:
    explicit StartupMessageListener(const std::string& display);
    bool connected() const;
    xcb_window_t root() const { return root_; }
    // The next whole message, or nothing when none came within limit.
    std::optional<std::string> next(std::chrono::milliseconds limit);

  private:
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t begin_ = XCB_ATOM_NONE, more_ = XCB_ATOM_NONE;
    std::string partial_;
};

}  // namespace testsupport
