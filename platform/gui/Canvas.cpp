#include "platform/gui/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget* parent, std::string name, int index)
    : QWidget(parent), Control(std::move(name), index) {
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
    if (!mouse_.Bind(event, handler)) return false;
    mouse_.track(*this);
    return true;
}

void Canvas::paintEvent(QPaintEvent*) {
    if (!backdrop_) return;
    QPainter p(this);
    p.drawImage(0, 0, backdrop_->image());
}

void Canvas::mousePressEvent(QMouseEvent* e) { mouse_.press(*e); }
void Canvas::mouseMoveEvent(QMouseEvent* e) { mouse_.move(*e); }
void Canvas::mouseReleaseEvent(QMouseEvent* e) { mouse_.release(*e); }
// A double click is a second press for a canvas.
void Canvas::mouseDoubleClickEvent(QMouseEvent* e) { mouse_.press(*e); }
void Canvas::enterEvent(QEnterEvent*) { mouse_.enter(); }
void Canvas::leaveEvent(QEvent*) { mouse_.leave(); }

bool Canvas::focusNextPrevChild(bool next) {
    return acceptTabs_ ? false : QWidget::focusNextPrevChild(next);
}

}  // namespace platform
