#pragma once
// A popup menu (a drop-down list of text rows): rows added in order, the
// chosen row as ListIndex (0 for the first, -1 for none), and a Change event
// raised when the user chooses a row. Rows added and a ListIndex set by the
// program raise nothing. GUI thread.

#include <QComboBox>

#include "platform/gui/Control.h"

namespace platform {

class PopupMenu : public QComboBox, public Control {
  public:
    PopupMenu(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "PopupMenu"; }
    QWidget* widget() override { return this; }

    void AddRow(const std::string& text);
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int row);
    std::string List(int row) const { return itemText(row).toStdString(); }

    ActionHandler Change;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

}  // namespace platform
