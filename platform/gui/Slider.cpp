/*
 * Wraps QSlider so that Qt's valueChanged reaches the ValueChanged handler, except while the
 * program itself sets the range or value.
 */
#include "platform/gui/Slider.h"

#include <QSignalBlocker>

namespace platform {

Slider::Slider(QWidget* parent, std::string name, int index)
    : QSlider(Qt::Horizontal, parent), Control(std::move(name), index) {
    QObject::connect(this, &QSlider::valueChanged, this, [this] {
        if (ValueChanged) ValueChanged();
    });
}

void Slider::SetRange(int min, int max) {
    // The blocker also hides the change when Qt clamps the current value into the new range.
    QSignalBlocker quiet(this);
    setRange(min, max);
}

void Slider::SetValue(int v) {
    QSignalBlocker quiet(this);
    setValue(v);
}

bool Slider::bindEvent(std::string_view event, const EventHandler& handler) {
    // Only the name "ValueChanged" binds; any other name returns false.
    return event == "ValueChanged" && AssignHandler(ValueChanged, handler);
}

}  // namespace platform
