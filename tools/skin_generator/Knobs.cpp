#include "Knobs.h"

#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>

#include "Layout.h"
#include "Painting.h"
#include "Palette.h"

namespace skin {

QImage FaderCap(QSize size, const QColor& index, bool vertical) {
    const int w = size.width(), h = size.height();
    QImage image = NewPicture(w, h, kFaceEdge);
    QPainter p(&image);
    // A rounded body: lit in the middle, darker to the edges across the travel.
    QRectF body(1, 1, w - 2, h - 2);
    QLinearGradient g = vertical ? QLinearGradient(body.topLeft(), body.topRight())
                                 : QLinearGradient(body.topLeft(), body.bottomLeft());
    g.setColorAt(0.0, QColor(0x2A, 0x30, 0x3E));
    g.setColorAt(0.45, QColor(0x5C, 0x66, 0x7C));
    g.setColorAt(0.55, QColor(0x55, 0x5F, 0x74));
    g.setColorAt(1.0, QColor(0x23, 0x28, 0x34));
    p.fillRect(body, g);

    // Grip ridges across the direction of travel, leaving the middle for the index.
    const int length = vertical ? h : w;
    const int across = vertical ? w : h;
    const int mid = length / 2;
    for (int at = 5; at < length - 4; at += 4) {
        if (std::abs(at - mid) < 6) continue;
        QColor dark(0x14, 0x17, 0x1F), light(0x7A, 0x84, 0x98);
        if (vertical) {
            p.fillRect(3, at, across - 6, 1, dark);
            p.fillRect(3, at + 1, across - 6, 1, light);
        } else {
            p.fillRect(at, 3, 1, across - 6, dark);
            p.fillRect(at + 1, 3, 1, across - 6, light);
        }
    }

    // The index line with a faint halo.
    QColor halo = index;
    halo.setAlpha(90);
    if (vertical) {
        p.fillRect(2, mid - 2, across - 4, 4, halo);
        p.fillRect(2, mid - 1, across - 4, 2, index);
    } else {
        p.fillRect(mid - 2, 2, 4, across - 4, halo);
        p.fillRect(mid - 1, 2, 2, across - 4, index);
    }
    // Edge highlight on the top (or left) side.
    p.fillRect(1, 1, vertical ? w - 2 : 1, vertical ? 1 : h - 2, QColor(0x8A, 0x94, 0xA8));
    return image;
}

QImage SliderBackground(QSize size) {
    const int w = size.width(), h = size.height();
    QImage image = NewPicture(w, h, kModule);
    QPainter p(&image);
    Smooth(p);
    p.setPen(QPen(kModuleEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));

    // The knob's middle runs from its highest to its lowest place.
    const double cx = kSliderKnob.left() + kSliderKnob.width() / 2.0;
    const double first = kSliderKnobTopMost + kSliderKnob.height() / 2.0;
    const double last = kSliderKnobLowest + kSliderKnob.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(QRectF(cx - 2, first - 5, 4, last - first + 10), 2, 2);

    // Scale: ten steps, the middle and the ends longer.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k <= 10; ++k) {
        int y = static_cast<int>(first + (last - first) * k / 10.0 + 0.5);
        bool major = k == 0 || k == 5 || k == 10;
        QColor c = major ? kCaption : kCaptionDim;
        int len = major ? 4 : 2;
        p.fillRect(kSliderKnob.left() - len, y, len, 1, c);
        p.fillRect(kSliderKnob.right() + 1, y, len, 1, c);
    }
    return image;
}

}  // namespace skin
