#pragma once
// Every picture of the skin: its file name, its size and how it is drawn.

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace skin {

struct SkinPicture {
    QString file;  // "ButtonPlay.png", "helppic.jpg"
    QSize size;
    std::function<QImage()> draw;
};

// The 60 pictures, each exactly once.
std::vector<SkinPicture> AllPictures();

}  // namespace skin
