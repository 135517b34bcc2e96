#pragma once
// A horizontal slider: Minimum, Maximum, Value, LineStep (arrow keys) and
// PageStep (clicks beside the knob), and a ValueChanged event raised when the
// user moves the knob (while it is dragged when LiveScroll is on, else on
// its release). Values set from the program, including the clamping that a
// new range causes, raise nothing. GUI thread.

#include <QSlider>

#include "platform/gui/Control.h"

namespace platform {

class Slider : public QSlider, public Control {
  public:
    Slider(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "Slider"; }
    QWidget* widget() override { return this; }

    int Minimum() const { return minimum(); }
    int Maximum() const { return maximum(); }
    void SetRange(int min, int max);
    int Value() const { return value(); }
    // Clamped to the range.
    void SetValue(int v);
    int LineStep() const { return singleStep(); }
    void SetLineStep(int step) { setSingleStep(step); }
    int PageStep() const { return pageStep(); }
    void SetPageStep(int step) { setPageStep(step); }
    bool LiveScroll() const { return hasTracking(); }
    void SetLiveScroll(bool live) { setTracking(live); }

    ActionHandler ValueChanged;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
};

}  // namespace platform
