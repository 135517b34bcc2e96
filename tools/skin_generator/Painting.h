#pragma once
// Drawing helpers shared by the skin's pictures.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace skin {

// An opaque picture filled with one colour.
QImage NewPicture(int width, int height, const QColor& fill);

// The skin's type: DejaVu Sans at a pixel size, optionally bold, with extra
// letter spacing in percent for the small capitals of captions.
QFont SkinFont(int pixelSize, bool bold = true, int spacingPercent = 100);

// A painter with antialiasing for shapes and text.
void Smooth(QPainter& p);

// A rounded rectangle filled top to bottom from one colour to another.
void FillGradientRect(QPainter& p, const QRectF& r, double radius, const QColor& top,
                      const QColor& bottom);

// One line of text inside r at the given alignment.
void DrawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignCenter);

// A raised section of the panel: flat fill, outline, a highlight along the top.
void DrawModule(QPainter& p, const QRectF& r);

// A sunken dark box, the ground of the displays and value readouts.
void DrawScreen(QPainter& p, const QRectF& r, double radius);

}  // namespace skin
