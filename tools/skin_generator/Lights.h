#pragma once
// The VU meter lights: one picture per colour.

#include <QColor>
#include <QImage>
#include <QSize>

namespace skin {

// A light segment; lit ones glow from the middle, the unlit one is a dark,
// slightly sunken cell.
QImage Light(QSize size, const QColor& color, bool lit);

}  // namespace skin
