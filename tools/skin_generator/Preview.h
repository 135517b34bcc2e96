#pragma once
// Composed views of the skin for checking the artwork by eye: the window as
// it looks at start-up, and a sheet of every picture enlarged.

#include <QImage>
#include <QMap>
#include <QString>

namespace skin {

using PictureSet = QMap<QString, QImage>;  // by file name

QImage PreviewWindow(const PictureSet& pictures);
QImage PreviewSheet(const PictureSet& pictures, int scale);

}  // namespace skin
