/*
 * Builds views of a picture set keyed by file name. PreviewWindow draws buttons, knobs, VU lights,
 * sample label text and a made-up waveform over the generated backdrop, at the places Layout
 * gives. PreviewSheet tiles every small picture, enlarged, with its name. A name missing from the
 * set yields a null image through QMap::value.
 */
#include "Preview.h"

#include <QPainter>
#include <cmath>

#include "Layout.h"
#include "Painting.h"
#include "Palette.h"

namespace skin {
namespace {

QImage picture(const PictureSet& set, const QString& name) {
    return set.value(name + QStringLiteral(".png"));
}

// The picture with the mask's grey level as its opacity, as the program shows it.
QImage masked(const PictureSet& set, const ButtonPlace& b, const char* name) {
    QImage face = picture(set, QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
    // Only round and small round buttons have masks. Rectangular and nudge faces are drawn whole.
    const char* mask = b.shape == ButtonShape::Round        ? "ButtonMask"
                       : b.shape == ButtonShape::SmallRound ? "ButtonSmMask"
                                                            : nullptr;
    // The mask's grey level becomes the face's opacity: black corners vanish, and the grey edge
    // blends.
    if (mask) face.setAlphaChannel(picture(set, QString::fromLatin1(mask)));
    return face;
}

void fakeWaveform(QPainter& p) {
    const QRect r = kWaveformStrip;
    p.fillRect(r, kScreen);
    p.setPen(kCaption);
    const int mid = r.top() + r.height() / 2;
    for (int x = 0; x < r.width(); ++x) {
        // The envelope runs from 0.35 to 0.95 of the half height less 2. On the 44 px strip that
        // gives half-heights from 7 to 19 px.
        double env = 0.35 + 0.6 * std::fabs(std::sin(x * 0.021)) * (0.6 + 0.4 * std::sin(x * 0.31));
        int a = static_cast<int>(env * (r.height() / 2 - 2));
        p.drawLine(r.left() + x, mid - a, r.left() + x, mid + a);
    }
    // Three full-height vertical lines over the waveform: two green at 90 and 260 px, one dark red
    // at 150 px.
    p.setPen(QColor(0x00, 0xF8, 0x19));
    p.drawLine(r.left() + 90, r.top(), r.left() + 90, r.bottom());
    p.drawLine(r.left() + 260, r.top(), r.left() + 260, r.bottom());
    p.setPen(QColor(0x8E, 0x00, 0x00));
    p.drawLine(r.left() + 150, r.top(), r.left() + 150, r.bottom());
}

}  // namespace

QImage PreviewWindow(const PictureSet& set) {
    QImage out = picture(set, QStringLiteral("background")).convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    fakeWaveform(p);
    for (const ButtonPlace& b : kButtons) {
        // As at start-up: Pause and Clear lit; Play shown pressed to see that face too.
        const char* name = (b.index == 1 || b.index == 11) ? b.lit
                           : b.index == 2                  ? b.pressed
                                                           : b.normal;
        p.drawImage(b.rect.topLeft(), masked(set, b, name));
    }
    for (const KnobPlace& k : kKnobs) p.drawImage(k.rect.topLeft(), picture(set, k.picture));
    QImage green = picture(set, "LightsGreen"), yellow = picture(set, "LightsYellow");
    // The left meter lights cells 0 to 18 and the right 0 to 15, each topped by a yellow cell.
    // Cell 18's top is 318 - 11 x 18 = 120.
    for (int i = 0; i <= 18; ++i) p.drawImage(kVuLeftX, vuLightTop(i), i == 18 ? yellow : green);
    for (int i = 0; i <= 15; ++i) p.drawImage(kVuRightX, vuLightTop(i), i == 15 ? yellow : green);
    for (const LabelPlace& l : kLabels) {
        DrawText(p, l.rect, QString::fromLatin1(l.sample), SkinFont(l.textSize, false), kCaption,
                 l.align | Qt::AlignTop);
    }
    return out;
}

QImage PreviewSheet(const PictureSet& set, int scale) {
    // Each tile is 60 x scale wide, and each row is 12 x scale taller for the name. Pictures over
    // 60 x 70, like the backdrop and help card, are left out. The counting loop and the drawing
    // loop must use the same test, or the sheet's height will not match.
    const int cell = 60 * scale, columns = 10;
    int count = 0;
    for (auto it = set.begin(); it != set.end(); ++it)
        if (it.value().width() <= 60 && it.value().height() <= 70) ++count;
    const int rows = (count + columns - 1) / columns;
    QImage out = NewPicture(columns * cell, rows * (cell + 12 * scale), kPanel);
    QPainter p(&out);
    int i = 0;
    for (auto it = set.begin(); it != set.end(); ++it) {
        const QImage& img = it.value();
        if (img.width() > 60 || img.height() > 70) continue;
        int x = (i % columns) * cell, y = (i / columns) * (cell + 12 * scale);
        // Each picture is scaled by the integer factor and set 4 px into its tile.
        p.drawImage(QRect(x + 4, y + 4, img.width() * scale, img.height() * scale), img);
        DrawText(p, QRect(x, y + cell - 2, cell, 12 * scale), it.key(), SkinFont(8 * scale, false),
                 kGlyph);
        ++i;
    }
    return out;
}

}  // namespace skin
