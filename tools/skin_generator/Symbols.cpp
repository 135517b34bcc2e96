/*
 * Draws each button symbol as solid shapes sized in fractions of s, the face's shorter side, so
 * one drawing fits every button and stays in proportion on faces that are not square. DrawSymbol
 * saves the painter, sets a plain fill, builds the symbol from helper shapes, then restores the
 * painter, which undoes the pens that repeat and Clear set.
 */
#include "Symbols.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Painting.h"

namespace skin {
namespace {

// A triangle of height h pointing right (dir 1) or left (dir -1), centred at c.
void triangle(QPainter& p, QPointF c, double h, int dir) {
    // 0.87 h keeps the triangle near equilateral: h 40 gives w 34.8, so for dir 1 the back edge is
    // at c.x - 17.4 and the tip at c.x + 17.4.
    double w = h * 0.87;
    QPolygonF poly;
    poly << QPointF(c.x() - dir * w / 2, c.y() - h / 2) << QPointF(c.x() + dir * w / 2, c.y())
         << QPointF(c.x() - dir * w / 2, c.y() + h / 2);
    p.drawPolygon(poly);
}

void bar(QPainter& p, QPointF c, double w, double h) {
    p.drawRoundedRect(QRectF(c.x() - w / 2, c.y() - h / 2, w, h), w * 0.2, w * 0.2);
}

// A bracket of height h; open to the right (dir 1, "[") or to the left (dir -1, "]").
void bracket(QPainter& p, QPointF c, double h, double stroke, int dir) {
    // For dir 1 the arms start at the upright's left edge and reach right; for dir -1 they end at
    // its right edge and reach left.
    double arm = h * 0.22;
    p.drawRect(QRectF(c.x() - stroke / 2, c.y() - h / 2, stroke, h));
    double x = dir > 0 ? c.x() - stroke / 2 : c.x() + stroke / 2 - arm;
    p.drawRect(QRectF(x, c.y() - h / 2, arm, stroke));
    p.drawRect(QRectF(x, c.y() + h / 2 - stroke, arm, stroke));
}

void repeat(QPainter& p, QPointF c, double s, const QColor& color) {
    double r = s * 0.19;
    double stroke = std::max(2.0, s * 0.075);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt's angles: sixteenths of a degree, counter-clockwise from three o'clock.
    const double startDeg = 120, spanDeg = 280;
    // A negative span runs clockwise, here from 120 degrees round to -160, just below nine
    // o'clock.
    p.drawArc(box, static_cast<int>(startDeg * 16), static_cast<int>(-spanDeg * 16));
    // The arrowhead at the arc's end, pointing along the clockwise run.
    double endRad = (startDeg - spanDeg) * std::numbers::pi / 180;
    // Screen y grows downward, hence the minus on each sine term.
    QPointF tip(c.x() + r * std::cos(endRad), c.y() - r * std::sin(endRad));
    QPointF along(std::sin(endRad), std::cos(endRad));  // clockwise tangent in screen space
    QPointF out(std::cos(endRad), -std::sin(endRad));   // away from the centre
    // With s 40 this gives r 7.6, stroke 3 and head 5.7: the point sits 5.7 ahead of the arc's
    // end, and the base corners 5.4 to either side and 2.0 behind.
    double head = stroke * 1.9;
    QPolygonF arrow;
    arrow << tip + along * head << tip + out * head * 0.95 - along * head * 0.35
          << tip - out * head * 0.95 - along * head * 0.35;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(arrow);
}

void word(QPainter& p, const QRectF& r, const char* text, double s, const QColor& color) {
    // s 30 gives 10 px; s 18 rounds to 6 and is raised to 7.
    int px = std::max(7, static_cast<int>(std::lround(s * 0.33)));
    DrawText(p, r, QString::fromLatin1(text), SkinFont(px, true, 100), color);
}

}  // namespace

void DrawSymbol(QPainter& p, Symbol symbol, const QRectF& r, const QColor& color) {
    p.save();
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPointF c = r.center();
    const double s = std::min(r.width(), r.height());
    switch (symbol) {
        case Symbol::Play:
            // The shift brings the triangle's centroid, which lies w/6 = 0.058 s behind its box
            // centre, to within 0.018 s of the face's centre.
            triangle(p, c + QPointF(s * 0.04, 0), s * 0.40, 1);
            break;
        case Symbol::Reverse:
            triangle(p, c - QPointF(s * 0.04, 0), s * 0.40, -1);
            break;
        case Symbol::Pause:
            bar(p, c - QPointF(s * 0.1, 0), s * 0.12, s * 0.38);
            bar(p, c + QPointF(s * 0.1, 0), s * 0.12, s * 0.38);
            break;
        case Symbol::Marks: {
            double stroke = std::max(1.5, s * 0.05);
            bracket(p, c - QPointF(s * 0.2, 0), s * 0.42, stroke, 1);
            bracket(p, c + QPointF(s * 0.2, 0), s * 0.42, stroke, -1);
            triangle(p, c + QPointF(s * 0.025, 0), s * 0.26, 1);
            break;
        }
        case Symbol::Repeat:
            repeat(p, c, s, color);
            break;
        case Symbol::Minus:
            bar(p, c, s * 0.4, std::max(2.0, s * 0.1));
            break;
        case Symbol::Plus:
            bar(p, c, s * 0.4, std::max(2.0, s * 0.1));
            bar(p, c, std::max(2.0, s * 0.1), s * 0.4);
            break;
        case Symbol::Clear: {
            p.setPen(QPen(color, std::max(2.0, s * 0.09), Qt::SolidLine, Qt::RoundCap));
            double d = s * 0.15;
            p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
            p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
            break;
        }
        case Symbol::MarkIn:
            word(p, r, "IN", s, color);
            break;
        case Symbol::MarkOut:
            word(p, r, "OUT", s, color);
            break;
        case Symbol::Previous:
            // The triangle is 0.278 s wide, so its tip sits at -0.089 s and the bar ends at -0.115
            // s, leaving a 0.026 s gap; Next mirrors this.
            bar(p, c - QPointF(s * 0.15, 0), s * 0.07, s * 0.32);
            triangle(p, c + QPointF(s * 0.05, 0), s * 0.32, -1);
            break;
        case Symbol::Next:
            triangle(p, c - QPointF(s * 0.05, 0), s * 0.32, 1);
            bar(p, c + QPointF(s * 0.15, 0), s * 0.07, s * 0.32);
            break;
    }
    p.restore();
}

}  // namespace skin
