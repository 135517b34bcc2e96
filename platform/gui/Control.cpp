/*
 * Gives every control its binding record and its place, visibility and enabled state, each
 * forwarded to the control's widget; a control whose widget() is nullptr reads 0 or false and
 * ignores the setters.
 */
#include "platform/gui/Control.h"

#include <QWidget>

namespace platform {

bool Control::Bind(std::string_view event, const EventHandler& handler) {
    // The name is recorded only once the subclass accepted the handler, so BoundEvents lists
    // accepted bindings alone; binding one event twice records its name twice.
    if (!bindEvent(event, handler)) return false;
    bound_.emplace_back(event);
    return true;
}

int Control::Left() const { return widget() ? widget()->x() : 0; }
int Control::Top() const { return widget() ? widget()->y() : 0; }
int Control::Width() const { return widget() ? widget()->width() : 0; }
int Control::Height() const { return widget() ? widget()->height() : 0; }

void Control::SetLeft(int left) {
    if (QWidget* w = widget()) w->move(left, w->y());
}

void Control::SetTop(int top) {
    if (QWidget* w = widget()) w->move(w->x(), top);
}

void Control::SetWidth(int width) {
    if (QWidget* w = widget()) w->resize(width, w->height());
}

void Control::SetHeight(int height) {
    if (QWidget* w = widget()) w->resize(w->width(), height);
}

void Control::SetPlace(int left, int top, int width, int height) {
    if (QWidget* w = widget()) w->setGeometry(left, top, width, height);
}

bool Control::Visible() const { return widget() && !widget()->isHidden(); }

void Control::SetVisible(bool visible) {
    if (QWidget* w = widget()) w->setVisible(visible);
}

bool Control::Enabled() const { return widget() && widget()->isEnabled(); }

void Control::SetEnabled(bool enabled) {
    if (QWidget* w = widget()) w->setEnabled(enabled);
}

}  // namespace platform
