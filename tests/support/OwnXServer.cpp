#include "tests/support/OwnXServer.h"

#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

OwnXServer::OwnXServer() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) return;
    server_.setProgram(program);
    server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    server_.start();
    // The server writes its display's number once it accepts clients.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (display_.isEmpty() && std::chrono::steady_clock::now() < deadline &&
           server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(100);
        const QByteArray out = server_.readAllStandardOutput().trimmed();
        if (!out.isEmpty()) display_ = ":" + out;
    }
}

OwnXServer::~OwnXServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(10000);
}

StartupMessageListener::StartupMessageListener(const std::string& display)
    : c_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (!connected()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    begin_ = atomNamed(c_.get(), "_NET_STARTUP_INFO_BEGIN");
    more_ = atomNamed(c_.get(), "_NET_STARTUP_INFO");
}

bool StartupMessageListener::connected() const { return c_ && !xcb_connection_has_error(c_.get()); }

std::optional<std::string> StartupMessageListener::next(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (connected() && std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_poll_for_event(c_.get()), &std::free);
        if (!event) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->format != 8 || (message->type != begin_ && message->type != more_)) continue;
        if (message->type == begin_) partial_.clear();
        const char* data = reinterpret_cast<const char*>(message->data.data8);
        const std::size_t n = strnlen(data, sizeof message->data.data8);
        partial_.append(data, n);
        if (n < sizeof message->data.data8) {
            std::string whole;
            whole.swap(partial_);
            return whole;
        }
    }
    return std::nullopt;
}

}  // namespace testsupport
