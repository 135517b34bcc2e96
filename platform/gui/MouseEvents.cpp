/*
 * Turns Qt mouse events into calls of the bound handlers and keeps the press contract through
 * held_. press sets held_ from MouseDown's answer. move goes to MouseDrag while held_ is set, and
 * to MouseMove otherwise. release clears held_ and calls MouseUp once every button is up. A
 * file-wide flag, saved and restored by ContextualClickScope, tells code called from MouseDown
 * whether the right button made the press.
 */
#include "platform/gui/MouseEvents.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {
// One flag for the whole program; each scope puts back the value it found, so nested scopes unwind
// in reverse order.
bool contextualClick = false;  // GUI thread only
}

bool IsContextualClick() { return contextualClick; }

ContextualClickScope::ContextualClickScope(bool contextual) : saved_(contextualClick) {
    contextualClick = contextual;
}

ContextualClickScope::~ContextualClickScope() { contextualClick = saved_; }

bool MouseEvents::Bind(std::string_view event, const EventHandler& handler) {
    if (event == "MouseDown") return AssignHandler(MouseDown, handler);
    if (event == "MouseDrag") return AssignHandler(MouseDrag, handler);
    if (event == "MouseUp") return AssignHandler(MouseUp, handler);
    if (event == "MouseMove") return AssignHandler(MouseMove, handler);
    if (event == "MouseEnter") return AssignHandler(MouseEnter, handler);
    if (event == "MouseExit") return AssignHandler(MouseExit, handler);
    return false;
}

// Turned on only while MouseMove is bound, so moves with no button down reach the widget only
// then.
void MouseEvents::track(QWidget& widget) const { widget.setMouseTracking(bool(MouseMove)); }

// Truncates toward zero: 3.7 becomes 3 and -0.5 becomes 0.
static int px(double v) { return static_cast<int>(v); }

void MouseEvents::press(QMouseEvent& e) {
    e.accept();
    // Another button pressed during a held press is accepted and ignored, so MouseDown runs once
    // per press.
    if (held_) return;  // a second button during a press
    ContextualClickScope scope(e.button() == Qt::RightButton);
    // Held only when MouseDown is bound and returns true; otherwise neither MouseDrag nor MouseUp
    // follows.
    held_ = MouseDown && MouseDown(px(e.position().x()), px(e.position().y()));
}

void MouseEvents::move(QMouseEvent& e) {
    e.accept();
    int x = px(e.position().x()), y = px(e.position().y());
    if (held_) {
        if (MouseDrag) MouseDrag(x, y);
    } else if (e.buttons() == Qt::NoButton && MouseMove) {
        MouseMove(x, y);
    }
}

void MouseEvents::release(QMouseEvent& e) {
    e.accept();
    // A held press ends only when its last button is up: left down, right down (ignored), right up
    // leaves it held until left is up.
    if (!held_ || e.buttons() != Qt::NoButton) return;
    held_ = false;
    if (MouseUp) MouseUp(px(e.position().x()), px(e.position().y()));
}

void MouseEvents::enter() {
    if (MouseEnter) MouseEnter();
}

void MouseEvents::leave() {
    if (MouseExit) MouseExit();
}

}  // namespace platform
