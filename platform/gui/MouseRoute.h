#pragma once
// The one route the mouse takes into a control. A control builds on a Qt
// widget class wrapped in MouseRoutedWidget, which takes Qt's six mouse
// overrides and hands each event to the control's steps: press, move,
// release, double click (a second press unless the control says otherwise),
// enter and leave. PressContractWidget adds the steps of canvases and labels:
// their MouseEvents with the press contract (MouseDrag and MouseUp follow
// only a press that MouseDown took). GUI thread only.

#include <QEnterEvent>
#include <QMouseEvent>
#include <string_view>

#include "platform/gui/Events.h"
#include "platform/gui/MouseEvents.h"

namespace platform {

template <class QtWidget>
class MouseRoutedWidget : public QtWidget {
  public:
    using QtWidget::QtWidget;

  protected:
    virtual void onMousePress(QMouseEvent& e) = 0;
    virtual void onMouseMove(QMouseEvent& e) = 0;
    virtual void onMouseRelease(QMouseEvent& e) = 0;
    virtual void onMouseDoubleClick(QMouseEvent& e) { onMousePress(e); }
    virtual void onMouseEnter() {}
    virtual void onMouseLeave() {}

  private:
    void mousePressEvent(QMouseEvent* e) final { onMousePress(*e); }
    void mouseMoveEvent(QMouseEvent* e) final { onMouseMove(*e); }
    void mouseReleaseEvent(QMouseEvent* e) final { onMouseRelease(*e); }
    void mouseDoubleClickEvent(QMouseEvent* e) final { onMouseDoubleClick(*e); }
    void enterEvent(QEnterEvent* e) final {
        QtWidget::enterEvent(e);
        onMouseEnter();
    }
    void leaveEvent(QEvent* e) final {
        QtWidget::leaveEvent(e);
        onMouseLeave();
    }
};

template <class QtWidget>
class PressContractWidget : public MouseRoutedWidget<QtWidget> {
  public:
    using MouseRoutedWidget<QtWidget>::MouseRoutedWidget;

    MouseEvents& mouse() { return mouse_; }

  protected:
    // Binds one of the six mouse events; tracks the mouse when MouseMove is
    // bound. False for any other event.
    bool bindMouseEvent(std::string_view event, const EventHandler& handler) {
        if (!mouse_.Bind(event, handler)) return false;
        mouse_.track(*this);
        return true;
    }
    void onMousePress(QMouseEvent& e) override { mouse_.press(e); }
    void onMouseMove(QMouseEvent& e) override { mouse_.move(e); }
    void onMouseRelease(QMouseEvent& e) override { mouse_.release(e); }
    void onMouseEnter() override { mouse_.enter(); }
    void onMouseLeave() override { mouse_.leave(); }

  private:
    MouseEvents mouse_;
};

}  // namespace platform
