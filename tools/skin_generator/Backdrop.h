#pragma once
// The main window's backdrop: panel, display, sections, sockets, slots and
// captions, leaving every control's place for the control.

#include <QImage>

namespace skin {

// The whole 1000 x 352 backdrop; its unlit VU cells are the grey light picture.
QImage Backdrop(const QImage& greyLight);

}  // namespace skin
