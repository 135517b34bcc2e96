#pragma once
// A separator: a thin etched line across its box. It raises no events. GUI
// thread.

#include <QFrame>

#include "platform/gui/Control.h"

namespace platform {

class Separator : public QFrame, public Control {
  public:
    Separator(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "Separator"; }
    QWidget* widget() override { return this; }

  protected:
    bool bindEvent(std::string_view, const EventHandler&) override { return false; }
};

}  // namespace platform
