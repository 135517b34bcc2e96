#pragma once
// A canvas: a control that shows its backdrop picture (unscaled, at its top
// left corner) and raises mouse events. Without a backdrop it is transparent.
// GUI thread only.

#include <QWidget>

#include "platform/gui/Control.h"
#include "platform/gui/MouseRoute.h"
#include "platform/gui/Picture.h"

namespace platform {

class Canvas : public PressContractWidget<QWidget>, public Control {
  public:
    Canvas(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "Canvas"; }
    QWidget* widget() override { return this; }

    const PicturePtr& Backdrop() const { return backdrop_; }
    // Shows the picture at the next paint; nothing shows no picture.
    void SetBackdrop(PicturePtr picture);
    // Repaints; eraseBackground is accepted for the framework's call form.
    void Refresh(bool eraseBackground = true);

    // Can take the keyboard focus; with acceptTabs it keeps the Tab key.
    void SetAcceptFocus(bool acceptFocus, bool acceptTabs);

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
    void paintEvent(QPaintEvent* e) override;
    bool focusNextPrevChild(bool next) override;

  private:
    PicturePtr backdrop_;
    bool acceptTabs_ = false;
};

}  // namespace platform
