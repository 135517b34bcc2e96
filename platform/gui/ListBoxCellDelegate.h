#pragma once
// Paints the cells of a ListBox through its paint events and opens its
// in-place editor.

#include <QStyledItemDelegate>

namespace platform {

class ListBox;

class ListBoxCellDelegate : public QStyledItemDelegate {
  public:
    explicit ListBoxCellDelegate(ListBox& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Paints one cell of size into an image: the program's background (or
    // the list's base colour), the selection when selected, and the text.
    // row may lie past the last row (the empty area); then no text is drawn.
    QImage paintCell(QSize size, int row, int column, bool selected) const;

  private:
    ListBox& list_;
};

}  // namespace platform
