/*
 * Wires the check box and radio button: user clicks run Action, while SetValue changes the state
 * with the widget's signals blocked.
 */
#include "platform/gui/CheckBox.h"

#include <QSignalBlocker>

namespace platform {

CheckBox::CheckBox(QWidget* parent, std::string name, int index)
    : QCheckBox(parent), Control(std::move(name), index) {
    // clicked comes from the user (mouse or keyboard), never from setChecked.
    QObject::connect(this, &QCheckBox::clicked, this, [this] {
        if (Action) Action();
    });
}

void CheckBox::SetValue(bool checked) {
    // clicked is not emitted by setChecked anyway; the blocker also stops toggled for any other
    // connection to this widget.
    QSignalBlocker quiet(this);
    setChecked(checked);
}

bool CheckBox::bindEvent(std::string_view event, const EventHandler& handler) {
    return event == "Action" && AssignHandler(Action, handler);
}

RadioButton::RadioButton(QWidget* parent, std::string name, int index)
    : QRadioButton(parent), Control(std::move(name), index) {
    QObject::connect(this, &QRadioButton::clicked, this, [this] {
        if (Action) Action();
    });
}

void RadioButton::SetValue(bool selected) {
    // The group's other buttons are still deselected through Qt's auto-exclusivity; their Action
    // handlers do not run, since those hang on clicked.
    QSignalBlocker quiet(this);
    setChecked(selected);
}

bool RadioButton::bindEvent(std::string_view event, const EventHandler& handler) {
    return event == "Action" && AssignHandler(Action, handler);
}

}  // namespace platform
