/*
 * Installs an X11 event filter that watches the window manager's WM_DELETE_WINDOW client messages;
 * when one names a top-level window that the active modal widget blocks, the filter consumes it
 * and schedules that window's close() on the event loop. The constructor looks up the two atoms
 * once and installs the filter only where there is an X11 connection and both atoms were found;
 * the destructor removes it while the application object still exists.
 */
#include "platform/gui/ClosesThroughModal.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include "platform/gui/X11Atom.h"

namespace platform {

namespace {

// The top-level window of X11 id window that the active modal widget blocks
// (any but the modal one and the windows it owns); nullptr when none.
QWidget* blockedWindowWithId(xcb_window_t window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Matched by native window id, the id that the client message carries.
        if (w->internalWinId() != window) continue;
        // Walking up the parents: the modal widget itself, and any window it owns, is not blocked,
        // so its close is left to Qt.
        for (QWidget* owner = w; owner; owner = owner->parentWidget()) {
            if (owner == modal) return nullptr;
        }
        return w;
    }
    return nullptr;
}

}  // namespace

class ClosesThroughModal::Filter : public QAbstractNativeEventFilter {
  public:
    Filter(xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : protocols_(protocols), deleteWindow_(deleteWindow) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as the window manager's request is,
        // so it is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->format != 32 || request->type != protocols_ ||
            request->data.data32[0] != deleteWindow_) {
            return false;
        }
        QWidget* window = blockedWindowWithId(request->window);
        if (!window) return false;
        // Not inside the window system's event: the close may save, ask and
        // end the program.
        QTimer::singleShot(0, window, [window] { window->close(); });
        return true;
    }

  private:
    const xcb_atom_t protocols_;
    const xcb_atom_t deleteWindow_;
};

ClosesThroughModal::ClosesThroughModal() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const xcb_atom_t protocols = AtomNamed(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = AtomNamed(c, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return;
    filter_ = std::make_unique<Filter>(protocols, deleteWindow);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

ClosesThroughModal::~ClosesThroughModal() {
    if (filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace platform
