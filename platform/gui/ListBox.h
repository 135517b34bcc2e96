#pragma once
// A list box of text rows with several columns, no heading and only the
// columns that have a width shown. The program paints its cells through
// CellBackgroundPaint and CellTextPaint, edits a cell in place (CellAction
// when the edit is committed), and may let the user drag whole rows to a new
// place (DragReorderRows, before the row moves).
// GUI thread only.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableWidget>
#include <cstdint>

#include "platform/gui/Control.h"
#include "platform/gui/MouseRoute.h"
#include "platform/gui/Picture.h"

namespace platform {

class ListBox : public MouseRoutedWidget<QTableWidget>, public Control {
  public:
    ListBox(QWidget* parent, std::string name, int columnCount, int index = kNoIndex);
    ~ListBox() override;

    std::string_view ClassName() const override { return "Listbox"; }
    QWidget* widget() override { return this; }

    int ColumnCount() const { return columnCount(); }
    // Comma-separated widths: "*" takes the room left, a number that many
    // pixels, 0 hides the column.
    void SetColumnWidths(const std::string& widths);
    bool ColumnVisible(int column) const { return !isColumnHidden(column); }
    void SetTextSize(int pixels);
    int TextSize() const { return textSize_; }
    // The number of whole rows the list shows in its height. The rows share
    // the height in whole pixels and what is left below the last of them is
    // painted as the empty rows are; 0 (at creation) sizes the rows by the
    // text instead.
    void SetRowsShown(int rows);
    // The vertical scroll bar's colours: its track and the handle that
    // stands for the rows in view.
    void SetScrollBarColors(Color track, Color handle);
    bool EnableDragReorder() const { return dragReorder_; }
    void SetEnableDragReorder(bool enable) { dragReorder_ = enable; }

    int ListCount() const { return rowCount(); }
    // Row and column from 0; std::out_of_range outside the list.
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);
    // Appends a row whose first cell holds text and whose other cells are empty.
    void AddRow(const std::string& text);
    int LastIndex() const { return lastIndex_; }  // the row added last, -1 before any
    void RemoveRow(int row);                      // std::out_of_range outside the list
    // A number the program gives a row to find it again later: it stays with
    // the row when rows move, are removed around it or its cells change, and
    // goes with the row. 0 is no tag.
    void SetRowTag(int row, std::uint64_t tag);  // std::out_of_range outside the list
    // The row that carries tag; -1 when none does (or for tag 0).
    int RowTagged(std::uint64_t tag) const;
    void DeleteAllRows();
    int ListIndex() const;  // the selected row, -1 when none
    // -1 (or a row outside the list) selects none and leaves no current row,
    // so that a row removed later hands no selection on to its neighbour.
    void SetListIndex(int row);
    // The first row shown. Set before the list is first shown (it has no
    // scroll range yet), it is kept and made once the list shows with its size.
    int ScrollPosition() const;
    void SetScrollPosition(int row);
    // The number of whole rows the list shows at once (at least 1), from its
    // size, also before it is shown.
    int VisibleRowCount() const;
    void Refresh();
    // Opens the in-place editor on the cell. It keeps the keyboard until
    // Return or Tab, a press elsewhere in the program or the focus going
    // elsewhere (committed: CellAction), or Escape (cancelled); keys it
    // leaves go no further, and clearing the selection leaves it open.
    void EditCell(int row, int column);

    ActionHandler GotFocus;
    ActionHandler DoubleClick;
    ActionHandler MouseEnter;
    ActionHandler MouseExit;
    PressHandler MouseDown;  // true: the program takes the press, the list does nothing
    // row, column, x, y in the cell; true: no selection, no drag. On a list
    // whose rows can be dragged, a left press raises it at its release, and
    // only when the press did not drag the row.
    CellClickHandler CellClick;
    PointHandler CellAction;       // row, column of a committed edit
    PressHandler DragReorderRows;  // new row position, parent row (-1); true: the row stays
    CellBackgroundPaintHandler CellBackgroundPaint;  // also for the empty rows below the last
    CellTextPaintHandler CellTextPaint;              // false: the list draws the text in ForeColor

    // The height of every row in pixels.
    int RowHeight() const;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
    bool event(QEvent* e) override;
    void updateGeometries() override;
    void onMousePress(QMouseEvent& e) override;
    void onMouseMove(QMouseEvent& e) override;
    void onMouseRelease(QMouseEvent& e) override;
    void onMouseDoubleClick(QMouseEvent& e) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void checkCell(int row, int column) const;
    bool editing() const;
    void commitEdit();
    void press(QMouseEvent& e, bool mayDrag);
    void endPress();
    int insertionRow(int y) const;
    void moveRow(int from, int to);
    void fitRows();
    void paintEmptyRows(QPainter& p);
    void paintMarginBelowRows();
    void paintDropLine(QPainter& p);

    int textSize_ = 12;
    int rowsShown_ = 0;
    bool dragReorder_ = false;
    int lastIndex_ = -1;
    int pendingScroll_ = -1;  // a scroll position set while the list was not shown
    // The cell a left press that may drag its row is on, while the button is
    // held; it follows its row when rows move and turns invalid when the row
    // goes. The press's click waits for the release.
    QPersistentModelIndex pressed_;
    QPoint pressInCell_;
    QPoint pressPos_;
    bool reordering_ = false;  // the held row is being dragged
    int dropRow_ = -1;         // insertion point of the dragged row
    // The cell being edited; it follows its row when rows above it go, and
    // turns invalid when its own row goes.
    QPersistentModelIndex editIndex_;
    QPointer<QWidget> editor_;  // the open editor
    class PressElsewhere;
    PressElsewhere* pressElsewhere_ = nullptr;  // watches the program's presses while editing
};

}  // namespace platform
