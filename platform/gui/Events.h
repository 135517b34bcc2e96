#pragma once
// The events that controls raise, as typed handlers. A control's event is
// bound by its name ("MouseDown", "Action" ...) to a handler of the matching
// signature; an event left unbound is ignored by the control.

#include <functional>
#include <string>
#include <variant>

namespace platform {

class Graphics;

using ActionHandler = std::function<void()>;                 // Action, Stop, MouseEnter ...
using PressHandler = std::function<bool(int, int)>;          // MouseDown, DragReorderRows
using PointHandler = std::function<void(int, int)>;          // MouseUp, MouseDrag, CellAction ...
using KeyHandler = std::function<bool(const std::string&)>;  // KeyDown: true = consumed
using CellClickHandler = std::function<bool(int, int, int, int)>;
using CellBackgroundPaintHandler = std::function<bool(Graphics&, int, int)>;
using CellTextPaintHandler = std::function<bool(Graphics&, int, int, int, int)>;

using EventHandler =
    std::variant<ActionHandler, PressHandler, PointHandler, KeyHandler, CellClickHandler,
                 CellBackgroundPaintHandler, CellTextPaintHandler>;

// Stores the handler in slot when it has the slot's signature.
template <class Slot>
bool AssignHandler(Slot& slot, const EventHandler& handler) {
    if (const Slot* h = std::get_if<Slot>(&handler)) {
        slot = *h;
        return true;
    }
    return false;
}

}  // namespace platform
