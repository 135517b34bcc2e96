#include "platform/gui/LaunchFeedback.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <memory>

#include "platform/gui/X11Atom.h"

namespace platform {

namespace {

constexpr char kStartupIdVariable[] = "DESKTOP_STARTUP_ID";
constexpr char kActivationTokenVariable[] = "XDG_ACTIVATION_TOKEN";
constexpr std::uint32_t kSourceApplication = 1;  // _NET_ACTIVE_WINDOW: a normal application

// The X server's time at the user's action that started the launch: the
// digits after "_TIME" at the id's end, 0 when it has none.
std::uint32_t launchTime(const std::string& launchId) {
    const std::size_t at = launchId.rfind("_TIME");
    if (at == std::string::npos || at + 5 >= launchId.size()) return 0;
    std::uint64_t time = 0;
    for (std::size_t i = at + 5; i < launchId.size(); ++i) {
        const char c = launchId[i];
        if (c < '0' || c > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(c - '0');
        if (time > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(time);
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// X11: the launch ends, the window carries the launch's id (so the window
// manager knows whose start it is) and asks to be activated at the launch's
// time, which a focus-stealing guard accepts.
void endLaunchOnX11(const QWidget& window, const std::string& launchId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, AtomNamed(c, "_NET_STARTUP_ID"),
                        AtomNamed(c, "UTF8_STRING"), 8, static_cast<std::uint32_t>(launchId.size()),
                        launchId.data());
    SendStartupMessage(c, root, StartupRemoveMessage(launchId));
    if (const std::uint32_t time = launchTime(launchId)) {
        xcb_client_message_event_t activate{};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = id;
        activate.type = AtomNamed(c, "_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = kSourceApplication;
        activate.data.data32[1] = time;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&activate));
    }
    xcb_flush(c);
}

}  // namespace

LaunchIds LaunchIdsFromEnvironment() {
    return {.startupId = qgetenv(kStartupIdVariable).toStdString(),
            .activationToken = qgetenv(kActivationTokenVariable).toStdString()};
}

std::string LaunchIdOn(const std::string& platformName, const LaunchIds& ids) {
    const bool wayland = platformName.starts_with("wayland");
    const std::string& own = wayland ? ids.activationToken : ids.startupId;
    return !own.empty() ? own : wayland ? ids.startupId : ids.activationToken;
}

void RaiseForLaunch(QWidget& window, const std::string& launchId) {
    const auto forward = [](QWidget& w) {
        if (w.isMinimized()) w.showNormal();
        w.raise();
    };
    // The program's other windows first (the About box, the update check,
    // Help, Preferences), so that the main window comes over them; menus
    // and tips close by themselves.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if (other != &window && other->isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::Desktop)
            forward(*other);
    }
    forward(window);
    // A dialog open over the window stays in front of it and takes the
    // keyboard (and the launch's token) itself.
    QWidget* front = QApplication::activeModalWidget();
    if (front)
        front->raise();
    else
        front = &window;
    const QString platform = QGuiApplication::platformName();
    if (!launchId.empty() && platform.startsWith(QLatin1String("wayland"))) {
        // The Wayland plugin activates the next window with this token.
        qputenv(kActivationTokenVariable, QByteArray::fromStdString(launchId));
    }
    front->activateWindow();
    if (!launchId.empty() && platform == QLatin1String("xcb")) endLaunchOnX11(*front, launchId);
}

std::string StartupRemoveMessage(const std::string& launchId) {
    // A value with a space, a quote or a backslash goes in quotes, those
    // two escaped.
    const bool plain = launchId.find_first_of(" \"\\") == std::string::npos && !launchId.empty();
    std::string value;
    if (plain) {
        value = launchId;
    } else {
        value = "\"";
        for (const char c : launchId) {
            if (c == '"' || c == '\\') value += '\\';
            value += c;
        }
        value += '"';
    }
    return "remove: ID=" + value;
}

std::vector<StartupMessageChunk> StartupMessageChunks(const std::string& message) {
    std::vector<StartupMessageChunk> chunks;
    const std::size_t total = message.size() + 1;  // the ending zero goes too
    for (std::size_t at = 0; at < total; at += sizeof(StartupMessageChunk)) {
        StartupMessageChunk chunk{};
        const std::size_t n = std::min(sizeof chunk, message.size() > at ? message.size() - at : 0);
        std::memcpy(chunk.data(), message.data() + at, n);
        chunks.push_back(chunk);
    }
    return chunks;
}

bool SendStartupMessage(xcb_connection_t* c, xcb_window_t root, const std::string& message) {
    if (!c || xcb_connection_has_error(c)) return false;
    const xcb_atom_t begin = AtomNamed(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = AtomNamed(c, "_NET_STARTUP_INFO");
    // The messages name a window of the sender's own, made for them.
    const xcb_window_t sender = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    bool first = true;
    for (const StartupMessageChunk& chunk : StartupMessageChunks(message)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = first ? begin : more;
        std::memcpy(event.data.data8, chunk.data(), chunk.size());
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
        first = false;
    }
    xcb_destroy_window(c, sender);
    xcb_flush(c);
    return !xcb_connection_has_error(c);
}

}  // namespace platform
