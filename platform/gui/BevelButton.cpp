/*
 * Turns each click of the button into a call of its Action handler, when one is bound; the button
 * never takes the keyboard focus.
 */
#include "platform/gui/BevelButton.h"

namespace platform {

BevelButton::BevelButton(QWidget* parent, std::string name, int index)
    : QPushButton(parent), Control(std::move(name), index) {
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

void BevelButton::SetTextColor(Color c) { SetPaletteColor(*this, QPalette::ButtonText, c); }

bool BevelButton::bindEvent(std::string_view event, const EventHandler& handler) {
    // Only "Action" binds; anything else is refused, so Control::Bind records no name for it.
    return event == "Action" && AssignHandler(Action, handler);
}

}  // namespace platform
