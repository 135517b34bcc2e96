/*
 * Connects the combo box's activated signal to Change. It blocks the box's signals while the
 * program adds rows or sets the index, so that only a user's choice raises Change.
 */
#include "platform/gui/PopupMenu.h"

#include <QSignalBlocker>

namespace platform {

PopupMenu::PopupMenu(QWidget* parent, std::string name, int index)
    : QComboBox(parent), Control(std::move(name), index) {
    // activated comes only from the user's choice.
    QObject::connect(this, &QComboBox::activated, this, [this] {
        if (Change) Change();
    });
}

void PopupMenu::AddRow(const std::string& text) {
    QSignalBlocker quiet(this);
    addItem(QString::fromStdString(text));
}

void PopupMenu::SetListIndex(int row) {
    QSignalBlocker quiet(this);
    setCurrentIndex(row);
}

bool PopupMenu::bindEvent(std::string_view event, const EventHandler& handler) {
    // Accepts only "Change"; any other event name returns false.
    return event == "Change" && AssignHandler(Change, handler);
}

}  // namespace platform
