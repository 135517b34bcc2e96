#pragma once
// A push button with a caption and an Action event raised by the user's
// click; one button of a window may be its default button (Return presses
// it). GUI thread.

#include <QPushButton>

#include "platform/gui/Control.h"

namespace platform {

class PushButton : public QPushButton, public Control {
  public:
    PushButton(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "PushButton"; }
    QWidget* widget() override { return this; }

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Default() const { return isDefault(); }
    void SetDefault(bool isDefaultButton);

    ActionHandler Action;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

}  // namespace platform
