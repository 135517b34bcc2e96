/*
 * Paints the skin's button faces in three states, and the greyscale masks that cut the round ones
 * to a circle. Each face starts as an opaque picture in the module or screen colour. faceColors
 * picks the state's gradient and glyph colours, and the painting then adds a bezel, a highlight or
 * shadow, a lit ring and the glyph. RoundButton and RoundMask share roundCentre and roundRadius,
 * so a mask's white circle lies exactly over the face it cuts.
 */
#include "Buttons.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

#include "Painting.h"
#include "Palette.h"

namespace skin {
namespace {

// The face gradient's top and bottom colours and the glyph colour for one state.
struct FaceColors {
    QColor top, bottom, glyph;
};

// Pressed puts the darker colour at the top, so the face looks lit from below and sunken. Normal
// leaves the switch and takes the final return.
FaceColors faceColors(ButtonState state) {
    switch (state) {
        case ButtonState::Lit:
            return {kLitFaceTop, kLitFaceBottom, kGlyphLit};
        case ButtonState::Pressed:
            return {kFaceBottom.darker(135), kFaceTop.darker(115), kGlyphPressed};
        case ButtonState::Normal:
            break;
    }
    return {kFaceTop, kFaceBottom, kGlyph};
}

// The circle every round face and its mask share.
QPointF roundCentre(QSize size) { return QPointF(size.width() / 2.0, size.height() / 2.0); }
// Half the shorter side, less one pixel so the smoothed edge stays inside the picture: 48 x 49
// gives 23, 31 x 33 gives 14.5.
double roundRadius(QSize size) { return std::min(size.width(), size.height()) / 2.0 - 1.0; }

void glowingGlyph(QPainter& p, const Glyph& glyph, const QRectF& face, const QColor& color) {
    // A soft halo: the glyph drawn a few times, faint and slightly offset.
    QColor halo = kAccent;
    halo.setAlpha(70);
    // Four faint accent copies, one pixel left, right, up and down, are drawn before the glyph so
    // the glyph sits on top.
    for (QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        if (glyph.text) {
            DrawText(p, face.translated(d), QString::fromLatin1(glyph.text), SkinFont(10), halo);
        } else {
            DrawSymbol(p, glyph.symbol, face.translated(d), halo);
        }
    }
    if (glyph.text) {
        DrawText(p, face, QString::fromLatin1(glyph.text), SkinFont(10), color);
    } else {
        DrawSymbol(p, glyph.symbol, face, color);
    }
}

// The button font, spaced as the captions, narrowed until the word fits.
QFont fittingFont(const QString& text, double width) {
    // Tries 9 px spaced 108 %, then 9 px plain, then 8 px, and keeps the first whose advance fits
    // width. The 7 px fallback is returned without being measured.
    for (QFont f : {SkinFont(9, true, 108), SkinFont(9, true, 100), SkinFont(8, true, 100)}) {
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) return f;
    }
    return SkinFont(7, true, 100);
}

}  // namespace

QImage RoundButton(QSize size, Symbol symbol, ButtonState state) {
    QImage image = NewPicture(size.width(), size.height(), kModule);
    QPainter p(&image);
    Smooth(p);
    const QPointF c = roundCentre(size);
    const double r = roundRadius(size);
    const FaceColors colors = faceColors(state);

    // Bezel, then the face with light from above.
    p.setPen(Qt::NoPen);
    p.setBrush(kFaceEdge);
    p.drawEllipse(c, r, r);
    // The face sits 1.5 px inside the bezel circle, leaving a dark rim: 23 - 1.5 = 21.5 for a
    // transport button.
    const double fr = r - 1.5;
    QLinearGradient g(c.x(), c.y() - fr, c.x(), c.y() + fr);
    g.setColorAt(0, colors.top);
    g.setColorAt(1, colors.bottom);
    p.setBrush(g);
    p.drawEllipse(c, fr, fr);

    QRectF ring(c.x() - fr + 1, c.y() - fr + 1, 2 * fr - 2, 2 * fr - 2);
    if (state == ButtonState::Pressed) {
        // A shadow along the top edge: the face is pushed in.
        p.setPen(QPen(QColor(0, 0, 0, 150), 2.0));
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 20
        // to 160 degrees spans the top edge.
        p.drawArc(ring, 20 * 16, 140 * 16);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 45), 1.2));
        p.drawArc(ring, 35 * 16, 110 * 16);
    }
    if (state == ButtonState::Lit) {
        // Ring width is 8 % of the radius but at least 1.5: 1.84 px on a transport button, 1.5 on
        // a small one (14.5 x 0.08 = 1.16).
        p.setPen(QPen(kAccent, std::max(1.5, r * 0.08)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, fr - 1.2, fr - 1.2);
    }

    QRectF face(c.x() - fr, c.y() - fr, 2 * fr, 2 * fr);
    // Moving the glyph down one pixel makes the pressed face look pushed in.
    if (state == ButtonState::Pressed) face.translate(0, 1);
    if (state == ButtonState::Lit) {
        glowingGlyph(p, Glyph{symbol, nullptr}, face, colors.glyph);
    } else {
        DrawSymbol(p, symbol, face, colors.glyph);
    }
    return image;
}

QImage RoundMask(QSize size) {
    // White is painted on black in RGB32 and then converted to greyscale, so the smoothed edge
    // becomes grey levels. The braces end the painter before the conversion.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        Smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const double r = roundRadius(size);
        p.drawEllipse(roundCentre(size), r, r);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QImage RectButton(QSize size, Glyph glyph, ButtonState state) {
    QImage image = NewPicture(size.width(), size.height(), kModule);
    QPainter p(&image);
    Smooth(p);
    const FaceColors colors = faceColors(state);
    // The half-pixel inset puts the 1 px outline on pixel centres.
    QRectF outer(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(kFaceEdge, 1));
    p.setBrush(kFaceEdge);
    p.drawRoundedRect(outer, 4.5, 4.5);
    QRectF inner = outer.adjusted(1, 1, -1, -1);
    FillGradientRect(p, inner, 3.5, colors.top, colors.bottom);
    if (state == ButtonState::Pressed) {
        p.setPen(QPen(QColor(0, 0, 0, 140), 1.5));
        p.drawLine(QPointF(inner.left() + 3, inner.top() + 1),
                   QPointF(inner.right() - 3, inner.top() + 1));
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 50), 1));
        p.drawLine(QPointF(inner.left() + 3, inner.top() + 0.5),
                   QPointF(inner.right() - 3, inner.top() + 0.5));
    }
    QRectF face = inner;
    // A pressed rectangular button shows its glyph in the accent, not in the pressed glyph colour
    // that round buttons use.
    QColor color = state == ButtonState::Pressed ? kAccent : colors.glyph;
    if (state == ButtonState::Pressed) face.translate(0, 1);
    if (glyph.text) {
        QString text = QString::fromLatin1(glyph.text);
        // Leaves 4 px each side: a 49 px button has a 47 px inner face, so the word must fit in 39
        // px.
        DrawText(p, face, text, fittingFont(text, face.width() - 8), color);
    } else {
        DrawSymbol(p, glyph.symbol, face, color);
    }
    return image;
}

QImage NudgeButton(QSize size, bool plus, ButtonState state) {
    QImage image = NewPicture(size.width(), size.height(), kScreen);
    QPainter p(&image);
    Smooth(p);
    const bool pressed = state == ButtonState::Pressed;
    QRectF body(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(pressed ? kAccent : kScreenEdge, 1));
    p.setBrush(pressed ? kAccent.darker(160) : QColor(0x1C, 0x26, 0x38));
    p.drawRoundedRect(body, 2, 2);
    // Crisp one-pixel strokes, no smoothing, so the tiny glyph stays sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    QColor glyph = pressed ? QColor(Qt::white) : kCaption.lighter(130);
    // The minus is a 7 x 1 bar centred at (cx, cy), and the plus adds a 1 x 7 bar. At 19 x 9 these
    // are x 6 to 12 on row 4, and column 9 over rows 1 to 7.
    int cx = size.width() / 2, cy = size.height() / 2;
    p.fillRect(cx - 3, cy, 7, 1, glyph);
    if (plus) p.fillRect(cx, cy - 3, 1, 7, glyph);
    return image;
}

}  // namespace skin
