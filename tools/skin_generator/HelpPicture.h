#pragma once
// The help window's picture: a card of the keyboard shortcuts.

#include <QImage>
#include <QSize>

namespace skin {

QImage HelpPicture(QSize size);

}  // namespace skin
