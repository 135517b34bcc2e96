#include "platform/gui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {

// The start of a span of length along an axis whose room begins at low and
// is room long: start where it was, moved inside; at low when it does not fit.
int fitSpan(int start, int length, int low, int room) {
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QRect FitInside(const QRect& frame, const QRect& available) {
    if (available.isEmpty()) return frame;
    QRect fitted = frame;
    fitted.moveTo(fitSpan(frame.x(), frame.width(), available.x(), available.width()),
                  fitSpan(frame.y(), frame.height(), available.y(), available.height()));
    return fitted;
}

QRect AvailableAreaAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins FrameMarginsOf(const QWidget& window) {
    for (const QWidget* w = &window; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->isVisible() && w->windowHandle()) return w->windowHandle()->frameMargins();
    }
    return {};
}

void KeepInsideScreen(QWidget& window) {
    // A window not shown yet has not taken its size from its layout.
    if (!window.isVisible() && window.layout()) window.layout()->activate();
    const QRect content = window.geometry();
    const QRect frame = content.marginsAdded(FrameMarginsOf(window));
    const QRect fitted = FitInside(frame, AvailableAreaAt(frame.center()));
    if (fitted == frame) return;
    window.setGeometry(content.translated(fitted.topLeft() - frame.topLeft()));
}

}  // namespace platform
