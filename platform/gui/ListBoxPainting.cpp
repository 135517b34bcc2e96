// The parts of a ListBox's painting outside its cells: the empty rows below
// the last row and the strip below the whole rows shown, painted by the
// program's CellBackgroundPaint like real rows, and the line that shows
// where a dragged row will land.

#include <QPainter>

#include "platform/gui/ListBox.h"
#include "platform/gui/ListBoxCellDelegate.h"

namespace platform {

void ListBox::paintEvent(QPaintEvent* e) {
    {
        QPainter p(viewport());
        paintEmptyRows(p);
    }
    QTableWidget::paintEvent(e);
    QPainter p(viewport());
    paintDropLine(p);
}

void ListBox::paintEmptyRows(QPainter& p) {
    if (!CellBackgroundPaint) return;
    auto* delegate = static_cast<ListBoxCellDelegate*>(itemDelegate());
    int h = RowHeight();
    int top = rowCount() > 0 ? rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1) : 0;
    if (top < 0) top = 0;
    for (int row = rowCount(), y = top; y < viewport()->height(); ++row, y += h) {
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c) || columnWidth(c) <= 0) continue;
            QSize size(columnWidth(c), h);
            p.drawImage(QPoint(columnViewportPosition(c), y),
                        delegate->paintCell(size, row, c, false));
        }
    }
}

// The strip below the viewport left by whole rows (the scroll bar runs down
// beside it) is painted as an empty row.
void ListBox::paintMarginBelowRows() {
    const QRect shown = viewport()->geometry();
    const QRect margin(shown.left(), shown.bottom() + 1, shown.width(),
                       contentsRect().bottom() - shown.bottom());
    if (margin.height() <= 0 || margin.width() <= 0) return;
    auto* delegate = static_cast<ListBoxCellDelegate*>(itemDelegate());
    QPainter p(this);
    p.drawImage(margin.topLeft(), delegate->paintCell(margin.size(), rowCount(), 0, false));
}

void ListBox::paintDropLine(QPainter& p) {
    if (!reordering_ || dropRow_ < 0) return;
    int y = dropRow_ < rowCount() ? rowViewportPosition(dropRow_)
                                  : rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1);
    p.fillRect(0, std::max(0, y - 1), viewport()->width(), 2, palette().color(QPalette::Highlight));
}

}  // namespace platform
