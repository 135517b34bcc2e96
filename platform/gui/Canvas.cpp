/*
 * Paints the canvas's backdrop and hands its mouse events to the press-contract base's binding;
 * focus and the Tab key follow SetAcceptFocus.
 */
#include "platform/gui/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget* parent, std::string name, int index)
    : PressContractWidget(parent), Control(std::move(name), index) {
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::SetBackdrop(PicturePtr picture) {
    backdrop_ = std::move(picture);
    update();
}

void Canvas::Refresh(bool) { update(); }

void Canvas::SetAcceptFocus(bool acceptFocus, bool acceptTabs) {
    setFocusPolicy(acceptFocus ? Qt::StrongFocus : Qt::NoFocus);
    acceptTabs_ = acceptTabs;
}

bool Canvas::bindEvent(std::string_view event, const EventHandler& handler) {
    return bindMouseEvent(event, handler);
}

void Canvas::paintEvent(QPaintEvent*) {
    if (!backdrop_) return;
    QPainter p(this);
    // The image is drawn at its own size from the top left, so a larger one is clipped to the
    // canvas and a smaller one leaves the rest unpainted.
    p.drawImage(0, 0, backdrop_->image());
}

bool Canvas::focusNextPrevChild(bool next) {
    // Returning false keeps Tab from moving the focus, so the key goes on to the canvas's own key
    // handling.
    return acceptTabs_ ? false : QWidget::focusNextPrevChild(next);
}

}  // namespace platform
