/*
 * Builds Qt mouse, enter, leave and key events and sends them synchronously to a widget, so its
 * handlers have run by the time each call returns. ShowActive instead goes through the window
 * system and waits for the activation to arrive.
 */
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>

#include "tests/support/QtEventLoop.h"

namespace testsupport {

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return ProcessEventsUntil([&] { return window.isActiveWindow(); }, std::chrono::seconds(30));
}

// The global position comes from the widget's own mapping, so handlers reading either position see
// the same point.
static void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QPointF local(at);
    QMouseEvent e(type, local, w.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// On a press, the changed button is also the only button held.
void Press(QWidget& w, QPoint at, bool secondary) {
    Qt::MouseButton b = secondary ? Qt::RightButton : Qt::LeftButton;
    sendMouse(w, QEvent::MouseButtonPress, at, b, b);
}

void Drag(QWidget& w, QPoint to) {
    // A move has no button of its own; listing the left button as held is what makes it a drag.
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
}

void Hover(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

void Release(QWidget& w, QPoint at, bool secondary) {
    Qt::MouseButton b = secondary ? Qt::RightButton : Qt::LeftButton;
    // After a release no button is held.
    sendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}

void DoubleClick(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
}

void Enter(QWidget& w) {
    // The local point is fixed at (1, 1), just inside the widget.
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&w, &e);
}

void Leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

void TypeKey(QWidget& w, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers,
             bool autoRepeat) {
    // The press and the release carry the same key, text and modifiers.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(&w, &release);
}

}  // namespace testsupport
