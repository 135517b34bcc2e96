#pragma once
// The slider knobs (fader caps) and the popup slider's backdrop.

#include <QColor>
#include <QImage>
#include <QSize>

namespace skin {

// A fader cap with grip ridges and a coloured index line across its middle;
// vertical caps move up and down, the others left and right.
QImage FaderCap(QSize size, const QColor& index, bool vertical);

// The popup slider's window: a slot along the knob's travel with a scale.
QImage SliderBackground(QSize size);

}  // namespace skin
