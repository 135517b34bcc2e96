#pragma once
// The application's icon in the skin's style: a lit round play button on a
// panel tile. One list of shapes on a 256-unit square draws both the PNG
// pictures and the SVG, so the two never differ.

#include <QImage>
#include <QString>
#include <array>

namespace skin {

// The sizes of the PNG icons, in pixels.
inline constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// The icon at size x size pixels, transparent around the tile.
QImage AppIcon(int size);
// The icon as an SVG document.
QString AppIconSvg();

}  // namespace skin
