#pragma once
// A timer control of a window: mode off, single or repeating, a period in
// milliseconds and an Action event, run on the GUI thread.

#include <QObject>
#include <QTimer>

#include "platform/gui/Control.h"

namespace platform {

class Timer : public QObject, public Control {
  public:
    static constexpr int kOff = 0, kSingle = 1, kMultiple = 2;  // modes

    Timer(QObject* owner, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "Timer"; }

    int Mode() const { return mode_; }
    // Single and repeating start the period anew; off stops the timer. A
    // single timer is off again once its action ran.
    void SetMode(int mode);
    int Period() const { return period_; }
    // A running timer starts the new period at once.
    void SetPeriod(int milliseconds);

    ActionHandler Action;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;

  private:
    void fire();

    QTimer timer_;
    int mode_ = kOff;
    int period_ = 1000;
};

}  // namespace platform
