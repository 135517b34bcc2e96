/*
 * Implements the drawing helpers the pictures share. Each helper sets the pen, brush or font it
 * needs on the painter and leaves them set, so later drawing must set its own.
 */
#include "Painting.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "Palette.h"

namespace skin {

QImage NewPicture(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QFont SkinFont(int pixelSize, bool bold, int spacingPercent) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setLetterSpacing(QFont::PercentageSpacing, spacingPercent);
    // Only spaced fonts get extra word spacing, a quarter of the pixel size: 2.75 px at 11 px.
    if (spacingPercent > 100)
        font.setWordSpacing(pixelSize * 0.25);  // keeps spaced capitals' words apart
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void Smooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

void FillGradientRect(QPainter& p, const QRectF& r, double radius, const QColor& top,
                      const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

void DrawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align) {
    p.setFont(font);
    p.setPen(color);
    // drawText takes the alignment as plain int flags.
    p.drawText(r, static_cast<int>(align), text);
}

void DrawModule(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kModuleEdge, 1));
    p.setBrush(kModule);
    // The half-pixel inset keeps the 1 px outline inside r. The highlight runs 6 px in from each
    // end to clear the rounded corners.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(QPen(kModuleLight, 1));
    p.drawLine(QPointF(r.left() + 6, r.top() + 1.5), QPointF(r.right() - 6, r.top() + 1.5));
}

void DrawScreen(QPainter& p, const QRectF& r, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    // The shadow is drawn one pixel larger all round, then the screen over it, leaving a dark rim
    // outside the screen's edge.
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.setPen(QPen(kScreenEdge, 1));
    p.setBrush(kScreen);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace skin
