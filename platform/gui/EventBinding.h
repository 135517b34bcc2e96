#pragma once
// Binding a control's events to a window's handler methods by name: the
// handler of event E of control C is the window method named "C_E". A
// window class keeps a table from those names to its methods; the members of
// a control array share one handler, which receives the member's index first.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/gui/Control.h"

namespace platform {

// Makes the handler of one control (given its index) for one window.
template <class W>
using HandlerFactory = std::function<EventHandler(W& window, int index)>;

template <class W>
using HandlerTable = std::map<std::string, HandlerFactory<W>, std::less<>>;

// A handler method of a single control.
template <class W, class R, class... A>
HandlerFactory<W> Handler(R (W::*method)(A...)) {
    return [method](W& window, int) -> EventHandler {
        return std::function<R(A...)>([&window, method](A... a) { return (window.*method)(a...); });
    };
}

// A handler method of a control array: its first parameter is the index.
template <class W, class R, class... A>
HandlerFactory<W> IndexedHandler(R (W::*method)(int, A...)) {
    return [method](W& window, int index) -> EventHandler {
        return std::function<R(A...)>(
            [&window, method, index](A... a) { return (window.*method)(index, a...); });
    };
}

// Binds each named event of the control to its handler in the table; a
// missing handler or a handler of the wrong signature is a design fault and
// throws std::logic_error.
template <class W, class Events>
void BindEvents(W& window, Control& control, const Events& events, const HandlerTable<W>& table) {
    for (std::string_view event : events) {
        std::string name = control.Name() + "_" + std::string(event);
        auto it = table.find(name);
        if (it == table.end()) throw std::logic_error("no handler " + name);
        if (!control.Bind(event, it->second(window, control.Index())))
            throw std::logic_error(control.Name() + " has no event " + std::string(event) +
                                   " that " + name + " can handle");
    }
}

}  // namespace platform
