#pragma once
// A check box and a radio button: a caption, a Value (checked or selected)
// and an Action event raised only when the user changes the value. Setting
// Value from the program raises nothing, so a window can fill its controls
// without running their handlers. Radio buttons with the same parent form
// one group: selecting one deselects the others. GUI thread.

#include <QCheckBox>
#include <QRadioButton>

#include "platform/gui/Control.h"

namespace platform {

class CheckBox : public QCheckBox, public Control {
  public:
    CheckBox(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "CheckBox"; }
    QWidget* widget() override { return this; }

    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Value() const { return isChecked(); }
    void SetValue(bool checked);

    ActionHandler Action;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

class RadioButton : public QRadioButton, public Control {
  public:
    RadioButton(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "RadioButton"; }
    QWidget* widget() override { return this; }

    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Value() const { return isChecked(); }
    void SetValue(bool selected);

    ActionHandler Action;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

}  // namespace platform
