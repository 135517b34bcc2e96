/*
 * Declares a push button that is both a Qt widget and a Control: its caption is the widget's own
 * text, and a click runs Action once a handler is bound through bindEvent.
 */
#pragma once
// A push button with a caption and an Action event.

#include <QPushButton>

#include "platform/gui/Control.h"
#include "platform/gui/Picture.h"

namespace platform {

class BevelButton : public QPushButton, public Control {
  public:
    BevelButton(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "BevelButton"; }
    QWidget* widget() override { return this; }

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    void SetTextColor(Color c);

    // Empty until bound; the click connection checks it before calling.
    ActionHandler Action;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

}  // namespace platform
