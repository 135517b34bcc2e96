/*
 * Sends each click to Action. Auto-default stays off unless the button is made the default, so
 * Return presses only that button.
 */
#include "platform/gui/PushButton.h"

namespace platform {

PushButton::PushButton(QWidget* parent, std::string name, int index)
    : QPushButton(parent), Control(std::move(name), index) {
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

void PushButton::SetDefault(bool isDefaultButton) {
    setDefault(isDefaultButton);
    // Both flags follow isDefaultButton, so clearing the default also stops the button taking
    // Return on focus.
    setAutoDefault(isDefaultButton);
}

bool PushButton::bindEvent(std::string_view event, const EventHandler& handler) {
    return event == "Action" && AssignHandler(Action, handler);
}

}  // namespace platform
