/*
 * Paints one VU light: a one-pixel shadow border around a vertical gradient. A lit light runs
 * bright to dark and gets a white shine line. An unlit one runs dark to light, so it looks sunken.
 */
#include "Lights.h"

#include <QLinearGradient>
#include <QPainter>

#include "Painting.h"
#include "Palette.h"

namespace skin {

QImage Light(QSize size, const QColor& color, bool lit) {
    const int w = size.width(), h = size.height();
    QImage image = NewPicture(w, h, kShadow);
    QPainter p(&image);
    QRectF cell(1, 1, w - 2, h - 2);
    QLinearGradient g(cell.topLeft(), cell.bottomLeft());
    if (lit) {
        g.setColorAt(0.0, color.lighter(135));
        g.setColorAt(0.5, color);
        g.setColorAt(1.0, color.darker(140));
    } else {
        g.setColorAt(0.0, color.darker(125));
        g.setColorAt(1.0, color.lighter(115));
    }
    p.fillRect(cell, g);
    if (lit) {
        QColor shine(255, 255, 255, 110);
        p.fillRect(QRectF(2, 1, w - 4, 1), shine);
    }
    return image;
}

}  // namespace skin
