/*
 * Draws the application icon from one list of three shapes on a 256-unit square: a rounded tile,
 * an outlined circle and a triangle, each painted over the ones before it. AppIcon paints the list
 * into a transparent image scaled to the requested size. AppIconSvg writes the same list as SVG
 * elements, with one gradient per shape. Both fill each shape with a vertical gradient spanning
 * that shape's own bounding box, so the raster and vector icons agree.
 */
#include "AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <vector>

#include "Painting.h"
#include "Palette.h"

namespace skin {
namespace {

// The side of the drawing square. Every coordinate in Shapes is in these units, and the SVG's size
// and viewBox use it too.
constexpr double kUnits = 256;

enum class Shape { RoundedRect, Circle, Polygon };

// Filled top to bottom from one colour to another, then outlined.
struct IconShape {
    Shape shape;
    QRectF box = {};                   // RoundedRect and Circle
    double radius = 0;                 // RoundedRect
    std::vector<QPointF> points = {};  // Polygon
    // Colours at the top and at the bottom of the shape's bounding box.
    QColor top, bottom;
    QColor outline = {};
    // Zero means the shape gets no outline in either output, as for the triangle.
    double outlineWidth = 0;
};

// Built afresh on each call. The order is the painting order, so the tile lies under the circle
// and the triangle lies over both.
std::vector<IconShape> Shapes() {
    return {
        {.shape = Shape::RoundedRect,
         .box = QRectF(16, 16, 224, 224),
         .radius = 44,
         .top = kModuleLight,
         .bottom = kPanel,
         .outline = kFaceEdge,
         .outlineWidth = 6},
        {.shape = Shape::Circle,
         .box = QRectF(44, 44, 168, 168),
         .top = kLitFaceTop,
         .bottom = kLitFaceBottom,
         .outline = kAccent,
         .outlineWidth = 14},
        {.shape = Shape::Polygon,
         .points = {{104, 82}, {104, 174}, {182, 128}},
         .top = kGlyphLit,
         .bottom = kAccent},
    };
}

// The box the fill gradient runs down. For the triangle it is the points' bounding rectangle, from
// (104, 82) to (182, 174).
QRectF bounds(const IconShape& s) {
    return s.shape == Shape::Polygon
               ? QPolygonF(QList<QPointF>(s.points.begin(), s.points.end())).boundingRect()
               : s.box;
}

// Gives the #rrggbb form, so any alpha in the colour is dropped.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

QImage AppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    // Maps the 256-unit square onto the image. At size 16 the scale is 0.0625, so the tile's 16 to
    // 240 span lands on pixels 1 to 15.
    p.scale(size / kUnits, size / kUnits);
    for (const IconShape& s : Shapes()) {
        const QRectF b = bounds(s);
        // Running from top-left to bottom-left makes the gradient purely vertical, matching the
        // SVG's equal x1 and x2.
        QLinearGradient fill(b.topLeft(), b.bottomLeft());
        fill.setColorAt(0, s.top);
        fill.setColorAt(1, s.bottom);
        p.setBrush(fill);
        // An explicit no-pen is needed because a zero-width QPen would still draw a cosmetic
        // one-pixel line.
        p.setPen(s.outlineWidth > 0 ? QPen(s.outline, s.outlineWidth) : QPen(Qt::NoPen));
        switch (s.shape) {
            case Shape::RoundedRect:
                p.drawRoundedRect(s.box, s.radius, s.radius);
                break;
            case Shape::Circle:
                p.drawEllipse(s.box);
                break;
            case Shape::Polygon:
                p.drawPolygon(s.points.data(), static_cast<int>(s.points.size()));
                break;
        }
    }
    return image;
}

QString AppIconSvg() {
    QString defs, body;
    int n = 0;
    for (const IconShape& s : Shapes()) {
        // Produces fill0, fill1 and fill2: one gradient id per shape, in list order, so each url()
        // reference is unique.
        const QString id = QStringLiteral("fill%1").arg(n++);
        // The gradient's y1=0 to y2=1 is in SVG's default object-bounding-box units, so, like the
        // raster fill, it runs down each shape's own bounds.
        defs += QStringLiteral(
                    "    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
                    "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
                    "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
                    "    </linearGradient>\n")
                    .arg(id, hex(s.top), hex(s.bottom));
        QString paint = QStringLiteral("fill=\"url(#%1)\"").arg(id);
        if (s.outlineWidth > 0)
            paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(hex(s.outline))
                         .arg(s.outlineWidth);
        switch (s.shape) {
            case Shape::RoundedRect:
                body += QStringLiteral(
                            "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                            "rx=\"%5\" %6/>\n")
                            .arg(s.box.x())
                            .arg(s.box.y())
                            .arg(s.box.width())
                            .arg(s.box.height())
                            .arg(s.radius)
                            .arg(paint);
                break;
            case Shape::Circle:
                // The radius is half the box's width: 168 / 2 = 84, around the centre (128, 128).
                body += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" %4/>\n")
                            .arg(s.box.center().x())
                            .arg(s.box.center().y())
                            .arg(s.box.width() / 2)
                            .arg(paint);
                break;
            case Shape::Polygon: {
                QStringList pts;
                for (const QPointF& pt : s.points)
                    pts << QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
                body += QStringLiteral("  <polygon points=\"%1\" %2/>\n")
                            .arg(pts.join(QLatin1Char(' ')), paint);
                break;
            }
        }
    }
    // Every %1 takes kUnits, so the width, the height and both viewBox sizes all read 256.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
               "viewBox=\"0 0 %1 %1\">\n"
               "  <defs>\n%2  </defs>\n%3</svg>\n")
        .arg(kUnits)
        .arg(defs, body);
}

}  // namespace skin
