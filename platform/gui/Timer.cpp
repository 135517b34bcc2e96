/*
 * Drives a child QTimer by mode and period: SetMode clamps the mode and then restarts or stops the
 * timer, and each timeout calls fire, which runs Action.
 */
#include "platform/gui/Timer.h"

#include <algorithm>

namespace platform {

Timer::Timer(QObject* owner, std::string name, int index)
    : QObject(owner), Control(std::move(name), index) {
    timer_.setParent(this);  // found among the control's children
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void Timer::SetMode(int mode) {
    // Out-of-range modes are clamped, so 5 becomes repeating and -1 becomes off.
    mode_ = std::clamp(mode, kOff, kMultiple);
    timer_.stop();
    if (mode_ == kOff) return;
    timer_.setSingleShot(mode_ == kSingle);
    timer_.start(period_);
}

void Timer::SetPeriod(int milliseconds) {
    // Periods below 1 ms become 1.
    period_ = std::max(milliseconds, 1);
    if (timer_.isActive()) timer_.start(period_);
}

bool Timer::bindEvent(std::string_view event, const EventHandler& handler) {
    return event == "Action" && AssignHandler(Action, handler);
}

void Timer::fire() {
    // Cleared before Action runs, so Action sees the timer off and can start it again.
    if (mode_ == kSingle) mode_ = kOff;
    if (Action) Action();
}

}  // namespace platform
