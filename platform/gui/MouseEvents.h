#pragma once
// The mouse events of a canvas or a label, with the press contract: MouseDrag
// and MouseUp reach the control only after its MouseDown handler took the
// press (returned true). MouseMove comes while no press is held.

#include <string_view>

#include "platform/gui/Events.h"

class QEnterEvent;
class QEvent;
class QMouseEvent;
class QWidget;

namespace platform {

// True while a MouseDown (or a list's CellClick) handler runs for a press of
// the secondary button.
bool IsContextualClick();

class MouseEvents {
  public:
    PressHandler MouseDown;
    PointHandler MouseDrag;
    PointHandler MouseUp;
    PointHandler MouseMove;
    ActionHandler MouseEnter;
    ActionHandler MouseExit;

    // Takes MouseDown, MouseDrag, MouseUp, MouseMove, MouseEnter, MouseExit.
    bool Bind(std::string_view event, const EventHandler& handler);

    // Mouse tracking is needed only when MouseMove is bound.
    void track(QWidget& widget) const;

    // Called by the owning widget's Qt event overrides.
    void press(QMouseEvent& e);
    void move(QMouseEvent& e);
    void release(QMouseEvent& e);
    void enter();
    void leave();

    bool pressHeld() const { return held_; }

  private:
    bool held_ = false;
};

// While one lives, IsContextualClick() answers the given value.
class ContextualClickScope {
  public:
    explicit ContextualClickScope(bool contextual);
    ~ContextualClickScope();
    ContextualClickScope(const ContextualClickScope&) = delete;
    ContextualClickScope& operator=(const ContextualClickScope&) = delete;

  private:
    bool saved_;
};

}  // namespace platform
