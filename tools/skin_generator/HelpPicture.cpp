/*
 * Paints the help card: a module inset 6 px, a heading with a rule under it, then the ten
 * shortcuts as keycaps with their actions. They fill two columns of equal rows in the space below
 * the heading.
 */
#include "HelpPicture.h"

#include <QPainter>
#include <array>

#include "Painting.h"
#include "Palette.h"

namespace skin {
namespace {

// The keys are UTF-16 so they can hold arrow and minus signs. The action is decoded as UTF-8 when
// drawn.
struct Shortcut {
    const char16_t* keys;
    const char* action;
};

// The main window's single-key shortcuts, two columns of five.
constexpr std::array<Shortcut, 10> kShortcuts = {{
    {u"Space", "Play / pause"},
    {u"R", "Reverse / pause"},
    {u"Return", "Play marks / pause"},
    {u"L", "Repeat on / off"},
    {u"C", "Clear the marks"},
    {u"I", "Set the mark in"},
    {u"O", "Set the mark out"},
    {u"\u2191 \u2193", "Tempo \u00b1 5 %"},
    {u"\u2190 \u2192", "Semitone \u00b1 1"},
    {u"+ \u2212", "Cent \u00b1 1"},
}};

void keycap(QPainter& p, const QRectF& r, const QString& text) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFaceEdge);
    // A dark copy one pixel lower, under the gradient cap, leaves a shadow edge along the cap's
    // bottom.
    p.drawRoundedRect(r.adjusted(0, 1, 0, 1), 4, 4);
    FillGradientRect(p, r, 4, kFaceTop.lighter(115), kFaceBottom);
    DrawText(p, r, text, SkinFont(11, true), kGlyph);
}

}  // namespace

QImage HelpPicture(QSize size) {
    QImage image = NewPicture(size.width(), size.height(), kPanel);
    QPainter p(&image);
    Smooth(p);
    DrawModule(p, QRectF(6, 6, size.width() - 12, size.height() - 12));
    DrawText(p, QRectF(18, 12, 300, 20), QStringLiteral("KEYBOARD SHORTCUTS"),
             SkinFont(11, true, 115), kCaption, Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QPen(kModuleEdge, 1));
    p.drawLine(QPointF(18, 35.5), QPointF(size.width() - 18, 35.5));

    // Fills column by column: i / rows picks the column and i % rows the row, so the first five
    // entries go on the left. At 400 x 189 each row is (189 - 14 - 44) / 5 = 26.2 px high and each
    // column 182 px wide.
    const int rows = static_cast<int>(kShortcuts.size()) / 2;
    const double top = 44, rowHeight = (size.height() - 14 - top) / rows;
    const double columnWidth = (size.width() - 36) / 2.0;
    for (size_t i = 0; i < kShortcuts.size(); ++i) {
        int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        double x = 18 + column * columnWidth, y = top + row * rowHeight;
        // The cap is 58 px wide and 8 px shorter than its row. The action starts 8 px to its
        // right.
        QRectF cap(x, y + 2, 58, rowHeight - 8);
        keycap(p, cap, QString::fromUtf16(kShortcuts[i].keys));
        DrawText(p, QRectF(x + 66, y, columnWidth - 70, rowHeight - 4),
                 QString::fromUtf8(kShortcuts[i].action), SkinFont(11, false), kGlyph,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }
    return image;
}

}  // namespace skin
