/*
 * Paints one ListBox cell into an image: the list's base colour, then the program's
 * CellBackgroundPaint, a translucent highlight when selected unless that handler painted its own
 * background, and the text through CellTextPaint or the cell's string. paint places that image on
 * the cell; the list's painting also calls paintCell for the empty rows past the last.
 */
#include "platform/gui/ListBoxCellDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/ListBox.h"
#include "platform/gui/Picture.h"

namespace platform {

ListBoxCellDelegate::ListBoxCellDelegate(ListBox& list) : QStyledItemDelegate(&list), list_(list) {}

void ListBoxCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    bool selected = option.state & QStyle::State_Selected;
    painter->drawImage(option.rect.topLeft(),
                       paintCell(option.rect.size(), index.row(), index.column(), selected));
}

QImage ListBoxCellDelegate::paintCell(QSize size, int row, int column, bool selected) const {
    QImage cell(size, QImage::Format_ARGB32);
    cell.fill(list_.palette().color(QPalette::Base));
    bool realRow = row < list_.ListCount();
    // The paint handlers are the program's; a fault in one leaves the cell
    // as painted so far rather than ending the program in a paint.
    try {
        bool ownBackground = false;
        {
            Graphics g(cell);
            if (list_.CellBackgroundPaint)
                ownBackground = list_.CellBackgroundPaint(g, row, column);
        }
        if (selected && !ownBackground) {
            QPainter p(&cell);
            QColor h = list_.palette().color(QPalette::Highlight);
            // Alpha 160 of 255 keeps the base or background partly visible under the selection.
            h.setAlpha(160);
            p.fillRect(cell.rect(), h);
        }
        // Rows past the last get background only; Cell would throw for them.
        if (!realRow) return cell;
        Graphics g(cell);
        g.TextSize = list_.TextSize();
        QFont f;
        f.setPixelSize(list_.TextSize());
        QFontMetrics m(f);
        // Baseline that centres the text: height 20, ascent 11, descent 3 gives (20+11-3)/2 = 14.
        int x = 2, y = (size.height() + m.ascent() - m.descent()) / 2;
        bool ownText = list_.CellTextPaint && list_.CellTextPaint(g, row, column, x, y);
        if (!ownText) g.DrawString(list_.Cell(row, column), x, y);
    } catch (const std::exception&) {
    }
    return cell;
}

}  // namespace platform
