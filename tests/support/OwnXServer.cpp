/*
 * Starts a private Xvfb server and an openbox window manager on it as child processes, waiting up
 * to 60 seconds for each to come up. It also gives a raw XCB client that reads what the manager
 * publishes on the root window. ManagedDisplay declares the server before the manager, so the
 * manager is stopped first. It records the first absent tool in missing_ instead of failing.
 * RootWatcher selects root-window events when it is built, and they queue in XCB until pump drains
 * them; next, activations and serverTime call pump. Its other queries make blocking round trips on
 * the same connection.
 */
#include "tests/support/OwnXServer.h"

#include <QStandardPaths>
#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// Holds an XCB reply, which XCB allocates with malloc, and frees it with std::free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Interns name, creating the atom when it is absent because only_if_exists is 0, and waits for the
// reply. Returns XCB_ATOM_NONE when the request fails.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

// When Xvfb is not found, display_ stays empty and running() is false.
OwnXServer::OwnXServer() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) return;
    server_.setProgram(program);
    // -displayfd 1 makes the server pick a free display and write its number to standard output.
    // TCP listening is turned off, and the single screen is 1280x800 at 24 bits.
    server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    server_.start();
    // The server writes its display's number once it accepts clients.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polls in 100 ms waits and stops early if the server exits. For example, output "99\n" trims
    // to "99" and display_ becomes ":99".
    while (display_.isEmpty() && std::chrono::steady_clock::now() < deadline &&
           server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(100);
        const QByteArray out = server_.readAllStandardOutput().trimmed();
        if (!out.isEmpty()) display_ = ":" + out;
    }
}

// Asks the process to end, kills it if it has not ended within 10 seconds, then waits once more
// for the kill to take effect.
OwnXServer::~OwnXServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(10000);
}

OwnWindowManager::OwnWindowManager(const std::string& display) {
    const QString program = QStandardPaths::findExecutable("openbox");
    if (program.isEmpty()) return;
    manager_.setProgram(program);
    // --sm-disable keeps openbox from joining a session manager.
    manager_.setArguments({"--sm-disable"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    manager_.setProcessEnvironment(env);
    // Openbox's error output is forwarded to this process, while its standard output stays with
    // the QProcess.
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager_.start();
    // It manages the screen once it names itself on the root window.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
        xcb_connect(display.c_str(), nullptr), &xcb_disconnect);
    // Without a connection, running_ stays false, but the started openbox is still stopped by the
    // destructor.
    if (xcb_connection_has_error(c.get())) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    const xcb_atom_t check = atomNamed(c.get(), "_NET_SUPPORTING_WM_CHECK");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!running_ && std::chrono::steady_clock::now() < deadline &&
           manager_.state() != QProcess::NotRunning) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c.get(), xcb_get_property(c.get(), 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        // The property's value length is in bytes, so 4 means one window id. When it is absent or
        // empty, the manager is not up yet, and the check repeats every 50 ms.
        running_ = reply && xcb_get_property_value_length(reply.get()) == 4;
        if (!running_) std::this_thread::sleep_for(50ms);
    }
}

OwnWindowManager::~OwnWindowManager() {
    if (manager_.state() == QProcess::NotRunning) return;
    manager_.terminate();
    if (!manager_.waitForFinished(10000)) manager_.kill();
    manager_.waitForFinished(10000);
}

// Checks the server, then the manager, then xdotool, and missing_ names the first one lacking. The
// manager is only started once the server runs. missing_ stays empty when all three are there.
ManagedDisplay::ManagedDisplay() {
    if (!x_.running()) {
        missing_ = "no Xvfb to run an X server";
        return;
    }
    manager_ = std::make_unique<OwnWindowManager>(x_.display());
    if (!manager_->running()) {
        missing_ = "no openbox to manage the windows (scripts/deps)";
    } else if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        missing_ = "no xdotool to type and click at the windows (scripts/deps)";
    }
}

// Starts a fresh xdotool with DISPLAY set to this server and waits up to 120 seconds. Returns
// false when it could not start, timed out, crashed or exited with a nonzero code.
bool ManagedDisplay::xdotool(const QStringList& args) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(x_.display()));
    tool.setProcessEnvironment(env);
    tool.start("xdotool", args);
    return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// When the connection fails, construction stops early: root_, own_ and the atoms stay NONE, and
// connected() is false.
RootWatcher::RootWatcher(const std::string& display)
    : c_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (!connected()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root;
    // The startup messages are sent for property changes, the activation
    // requests for a window manager's substructure masks.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Events from the root window queue in XCB from this point on, even before anyone calls pump.
    xcb_change_window_attributes(c_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    begin_ = atom("_NET_STARTUP_INFO_BEGIN");
    more_ = atom("_NET_STARTUP_INFO");
    activate_ = atom("_NET_ACTIVE_WINDOW");
    // An unmapped window of ours, whose property changes tell the time.
    own_ = xcb_generate_id(c_.get());
    const std::uint32_t ownMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is 1x1, InputOnly and never mapped, and only its property changes are selected.
    xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, own_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &ownMask);
    xcb_flush(c_.get());
}

bool RootWatcher::connected() const { return c_ && !xcb_connection_has_error(c_.get()); }

xcb_atom_t RootWatcher::atom(const char* name) { return atomNamed(c_.get(), name); }

// Drains every queued event without blocking. A property change on own_ stores the server time in
// stamped_. Activation client messages go to activations_, and format-8 startup-notification
// chunks are built into messages_. All other events are dropped.
void RootWatcher::pump() {
    while (connected()) {
        Reply<xcb_generic_event_t> event(xcb_poll_for_event(c_.get()), &std::free);
        if (!event) return;
        // The top bit marks an event sent by another client, so it is masked off to treat sent and
        // server-made events alike.
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (changed->window == own_) stamped_ = changed->time;
            continue;
        }
        if (kind != XCB_CLIENT_MESSAGE) continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == activate_ && message->format == 32) {
            activations_.push_back({.window = message->window,
                                    .source = message->data.data32[0],
                                    .time = message->data.data32[1]});
            continue;
        }
        // A startup message spans several 20-byte client messages. The BEGIN type starts a new
        // message, and the other type continues it.
        if (message->format != 8 || (message->type != begin_ && message->type != more_)) continue;
        if (message->type == begin_) partial_.clear();
        const char* data = reinterpret_cast<const char*>(message->data.data8);
        // A chunk shorter than the 20 data bytes, which means it holds a NUL, ends the message.
        // For example, 45 characters arrive as 20, 20 and 5 bytes, and the third chunk completes
        // it. A message whose length is an exact multiple of 20 needs one more chunk with n 0.
        const std::size_t n = strnlen(data, sizeof message->data.data8);
        partial_.append(data, n);
        if (n < sizeof message->data.data8) {
            messages_.push_back(partial_);
            partial_.clear();
        }
    }
}

// Messages queue, so one heard before the call comes back at once. Otherwise it pumps every 10 ms
// until limit passes or the connection breaks.
std::optional<std::string> RootWatcher::next(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pump();
        if (!messages_.empty()) {
            std::string whole = std::move(messages_.front());
            messages_.pop_front();
            return whole;
        }
        if (!connected() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// Pumps first, so requests that have arrived since the last pump are included.
const std::vector<RootWatcher::Activation>& RootWatcher::activations() {
    pump();
    return activations_;
}

// Reads up to 4096 32-bit values of property with the given type. Returns an empty vector when the
// request fails, the property is absent or its format is not 32. The value length is in bytes,
// hence the division by 4.
std::vector<std::uint32_t> RootWatcher::cardinals(xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c_.get(), xcb_get_property(c_.get(), 0, window, property, type, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> RootWatcher::stacking() {
    return cardinals(root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

xcb_window_t RootWatcher::activeWindow() {
    const auto active = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // Returns XCB_WINDOW_NONE when no window is active or the property is unset.
    return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active.front();
}

// Returns nothing when the window has no _NET_WM_PID or is gone.
std::optional<pid_t> RootWatcher::processOf(xcb_window_t window) {
    const auto pid = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.empty()) return std::nullopt;
    return static_cast<pid_t>(pid.front());
}

// Reads up to 1024 32-bit units (4096 bytes) of the UTF-8 title. Returns an empty string when the
// property is absent, of another type, or the window is gone.
std::string RootWatcher::titleOf(xcb_window_t window) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c_.get(),
                               xcb_get_property(c_.get(), 0, window, atom("_NET_WM_NAME"),
                                                atom("UTF8_STRING"), 0, 1024),
                               nullptr),
        &std::free);
    if (!reply) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// Returns 0 when the window is gone or the request fails.
int RootWatcher::heightOf(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_.get(), xcb_get_geometry(c_.get(), window), nullptr), &std::free);
    return geometry ? geometry->height : 0;
}

std::optional<RootWatcher::Frame> RootWatcher::frameOf(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_.get(), xcb_get_geometry(c_.get(), window), nullptr), &std::free);
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            c_.get(), xcb_translate_coordinates(c_.get(), window, root_, 0, 0), nullptr),
        &std::free);
    // Left, right, top, bottom.
    const auto extents = cardinals(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // Needs the window's size, its origin on the root and the four extents the manager set; a
    // missing piece gives nothing.
    if (!geometry || !origin || extents.size() != 4) return std::nullopt;
    const auto [left, right, top, bottom] =
        std::array{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                   static_cast<int>(extents[2]), static_cast<int>(extents[3])};
    // For example, a window at (100, 130) on the root, sized 800x600, with extents left 1, right
    // 1, top 25 and bottom 1, gives a frame at (99, 105) that is 802 by 626, with a title height
    // of 25.
    return Frame{.x = origin->dst_x - left,
                 .y = origin->dst_y - top,
                 .width = geometry->width + left + right,
                 .height = geometry->height + top + bottom,
                 .titleHeight = top};
}

bool RootWatcher::mapped(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_.get(), xcb_get_window_attributes(c_.get(), window),
                                        nullptr),
        &std::free);
    // Viewable and mapped-under-an-unmapped-parent both count as mapped; a failed request counts
    // as not mapped.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool RootWatcher::menuShown(pid_t pid) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_.get(), xcb_query_tree(c_.get(), root_), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                c_.get(), xcb_get_window_attributes(c_.get(), children[i]), nullptr),
            &std::free);
        // Only direct children of the root count, and only those that are override-redirect,
        // viewable and whose _NET_WM_PID equals pid. A window without a pid never matches. Each
        // child costs its own round trips.
        if (attributes && attributes->override_redirect &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && processOf(children[i]) == pid)
            return true;
    }
    return false;
}

std::uint32_t RootWatcher::serverTime() {
    // A change of a property of ours comes back stamped with the time.
    stamped_.reset();
    const xcb_atom_t stamp = atom("PRACTELLO_TEST_TIME");
    // Appending zero bytes leaves the value as it was, but the server still sends PropertyNotify
    // with a timestamp, which pump stores.
    xcb_change_property(c_.get(), XCB_PROP_MODE_APPEND, own_, stamp, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c_.get());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!stamped_ && connected() && std::chrono::steady_clock::now() < deadline) {
        pump();
        if (!stamped_) std::this_thread::sleep_for(1ms);
    }
    // Returns 0 when no stamp came within 30 seconds or the connection broke.
    return stamped_.value_or(0);
}

xcb_window_t RootWatcher::showWindow(const std::string& title) {
    const xcb_window_t window = xcb_generate_id(c_.get());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data;
    const std::uint32_t background = screen->white_pixel;
    // The window is 1200x700 at the origin with a white background, and its title is set before it
    // is mapped.
    xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1200, 700, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(title.size()),
                        title.data());
    xcb_map_window(c_.get(), window);
    xcb_flush(c_.get());
    return window;
}

}  // namespace testsupport
