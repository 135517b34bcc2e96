#include "platform/gui/ListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "platform/gui/ListBoxCellDelegate.h"
#include "platform/gui/MouseEvents.h"

namespace platform {

namespace {

// Where a row's tag lives: in its first cell's item, which moves with the row.
constexpr int kRowTagRole = Qt::UserRole + 1;

}  // namespace

// While the editor is open, a press anywhere else in the program ends the
// edit as committed: a press on a control that takes no focus (a picture, a
// label, the window's background) would leave it open otherwise. Presses in
// a pop-up menu (the editor's own) leave it alone.
class ListBox::PressElsewhere : public QObject {
  public:
    explicit PressElsewhere(ListBox& list) : QObject(&list), list_(list) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType() && list_.editing()) {
            auto* w = static_cast<QWidget*>(watched);
            QWidget* editor = list_.editor_;
            if (w != editor && !editor->isAncestorOf(w) && w->window()->windowType() != Qt::Popup)
                list_.commitEdit();
        }
        return false;
    }

  private:
    ListBox& list_;
};

ListBox::ListBox(QWidget* parent, std::string name, int columnCount, int index)
    : MouseRoutedWidget(0, columnCount, parent), Control(std::move(name), index) {
    setItemDelegate(new ListBoxCellDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    SetTextSize(textSize_);
}

// An editor still open closes while the base class is destroyed: its
// closing must not reach the program any more.
ListBox::~ListBox() { QObject::disconnect(itemDelegate(), nullptr, this, nullptr); }

// The editor closes: committed (Return, Tab, a press elsewhere, the focus
// gone) it raises CellAction, cancelled (Escape) nothing. A selection
// cleared while the editor was open left the current row in place, as
// clearing it would have closed the editor: it goes now.
void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableWidget::closeEditor(editor, hint);
    if (pressElsewhere_) qApp->removeEventFilter(pressElsewhere_);
    const QPersistentModelIndex edited = editIndex_;
    editIndex_ = QPersistentModelIndex();
    if (!selectionModel()->hasSelection()) selectionModel()->clearCurrentIndex();
    if (hint == QAbstractItemDelegate::RevertModelCache || !edited.isValid()) return;
    if (CellAction) CellAction(edited.row(), edited.column());
}

void ListBox::SetColumnWidths(const std::string& widths) {
    QStringList parts = QString::fromStdString(widths).split(',');
    for (int c = 0; c < columnCount(); ++c) {
        QString w = c < parts.size() ? parts[c].trimmed() : QString("*");
        if (w == "*") {
            setColumnHidden(c, false);
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        } else if (int px = w.toInt(); px > 0) {
            setColumnHidden(c, false);
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
            setColumnWidth(c, px);
        } else {
            setColumnHidden(c, true);
        }
    }
}

void ListBox::SetTextSize(int pixels) {
    textSize_ = pixels > 0 ? pixels : 12;
    QFont f = font();
    f.setPixelSize(textSize_);
    setFont(f);
    fitRows();
}

void ListBox::SetRowsShown(int rows) {
    rowsShown_ = std::max(0, rows);
    fitRows();
}

void ListBox::SetScrollBarColors(Color track, Color handle) {
    // A plain track and handle, without arrows, that the style leaves alone.
    QString sheet = QString(
                        "QScrollBar:vertical { background: %1; width: 10px; margin: 0; "
                        "border: none; }"
                        "QScrollBar::handle:vertical { background: %2; min-height: 20px; "
                        "margin: 1px 2px; border-radius: 3px; }"
                        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
                        "{ height: 0; border: none; background: none; }"
                        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
                        "{ background: none; }")
                        .arg(ToQColor(track).name(), ToQColor(handle).name());
    verticalScrollBar()->setStyleSheet(sheet);
}

// Worked out from the size the list has, so that it holds before the list
// is shown too.
int ListBox::RowHeight() const {
    if (rowsShown_ > 0) return std::max(1, contentsRect().height() / rowsShown_);
    return QFontMetrics(font()).height() + 4;
}

// Gives the rows their height and the viewport the whole rows shown; the
// rest of the height lies below the viewport.
void ListBox::fitRows() {
    verticalHeader()->setDefaultSectionSize(RowHeight());
    updateGeometries();
}

// The table sets the viewport's margins for its (hidden) headings each time
// it lays itself out; the strip below the rows is set after it.
void ListBox::updateGeometries() {
    QTableWidget::updateGeometries();
    const int below =
        rowsShown_ > 0 ? std::max(0, contentsRect().height() - rowsShown_ * RowHeight()) : 0;
    if (viewportMargins() != QMargins(0, 0, 0, below)) setViewportMargins(0, 0, 0, below);
}

bool ListBox::event(QEvent* e) {
    if (e->type() == QEvent::Resize) fitRows();
    const bool handled = QTableWidget::event(e);
    if (e->type() == QEvent::Paint) paintMarginBelowRows();
    return handled;
}

void ListBox::checkCell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw std::out_of_range("list cell " + std::to_string(row) + ", " + std::to_string(column) +
                                " out of range");
}

std::string ListBox::Cell(int row, int column) const {
    checkCell(row, column);
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text().toStdString() : std::string();
}

void ListBox::SetCell(int row, int column, const std::string& text) {
    checkCell(row, column);
    item(row, column)->setText(QString::fromStdString(text));
}

void ListBox::AddRow(const std::string& text) {
    int row = rowCount();
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c == 0 ? QString::fromStdString(text) : QString()));
    lastIndex_ = row;
}

void ListBox::SetRowTag(int row, std::uint64_t tag) {
    checkCell(row, 0);
    item(row, 0)->setData(kRowTagRole, QVariant::fromValue<qulonglong>(tag));
}

int ListBox::RowTagged(std::uint64_t tag) const {
    if (tag == 0) return -1;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* it = item(row, 0);
        if (it && it->data(kRowTagRole).toULongLong() == tag) return row;
    }
    return -1;
}

void ListBox::RemoveRow(int row) {
    checkCell(row, 0);
    removeRow(row);
}

void ListBox::DeleteAllRows() {
    setRowCount(0);
    pendingScroll_ = -1;
}

int ListBox::ListIndex() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::SetListIndex(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        // Leaving the current row closes an open editor: the editor stays,
        // and the current row goes when it closes.
        if (!editing()) selectionModel()->clearCurrentIndex();
        return;
    }
    selectRow(row);
}

int ListBox::ScrollPosition() const {
    return pendingScroll_ >= 0 ? pendingScroll_ : verticalScrollBar()->value();
}

void ListBox::SetScrollPosition(int row) {
    if (!isVisible()) {
        pendingScroll_ = std::max(0, row);
        return;
    }
    pendingScroll_ = -1;
    verticalScrollBar()->setValue(row);
}

// The viewport is the list less its frame (there is no heading and no
// horizontal scroll bar); it gets that size only once the list is shown.
int ListBox::VisibleRowCount() const { return std::max(1, contentsRect().height() / RowHeight()); }

void ListBox::showEvent(QShowEvent* e) {
    QTableWidget::showEvent(e);
    if (pendingScroll_ < 0) return;
    updateGeometries();  // the scroll range for the rows and the size it now has
    verticalScrollBar()->setValue(pendingScroll_);
    pendingScroll_ = -1;
}

void ListBox::Refresh() { viewport()->update(); }

void ListBox::EditCell(int row, int column) {
    checkCell(row, column);
    editIndex_ = QPersistentModelIndex(model()->index(row, column));
    editItem(item(row, column));
    editor_ = indexWidget(editIndex_);
    if (!editor_) return;
    if (!pressElsewhere_) pressElsewhere_ = new PressElsewhere(*this);
    qApp->installEventFilter(pressElsewhere_);
}

// The editor is hidden at once when it closes, or when its row goes.
bool ListBox::editing() const { return editor_ && !editor_->isHidden(); }

void ListBox::commitEdit() {
    QWidget* editor = editor_;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

bool ListBox::bindEvent(std::string_view event, const EventHandler& h) {
    if (event == "GotFocus") return AssignHandler(GotFocus, h);
    if (event == "DoubleClick") return AssignHandler(DoubleClick, h);
    if (event == "MouseEnter") return AssignHandler(MouseEnter, h);
    if (event == "MouseExit") return AssignHandler(MouseExit, h);
    if (event == "MouseDown") return AssignHandler(MouseDown, h);
    if (event == "CellClick") return AssignHandler(CellClick, h);
    if (event == "CellAction") return AssignHandler(CellAction, h);
    if (event == "DragReorderRows") return AssignHandler(DragReorderRows, h);
    if (event == "CellBackgroundPaint") return AssignHandler(CellBackgroundPaint, h);
    if (event == "CellTextPaint") return AssignHandler(CellTextPaint, h);
    return false;
}

// A press: MouseDown first; unless the program took it, CellClick on the
// cell under the mouse and, unless that took it, the row is selected. A left
// press on a list whose rows can be dragged selects the row at once and
// keeps its CellClick for the release: a press that turns into a drag is no
// click.
void ListBox::onMousePress(QMouseEvent& e) { press(e, e.button() == Qt::LeftButton); }

// The second press of a double click is a click at once and starts no drag.
void ListBox::onMouseDoubleClick(QMouseEvent& e) {
    press(e, false);
    if (DoubleClick) DoubleClick();
}

void ListBox::press(QMouseEvent& e, bool mayDrag) {
    e.accept();
    endPress();
    int x = int(e.position().x()), y = int(e.position().y());
    ContextualClickScope contextual(e.button() == Qt::RightButton);
    if (MouseDown && MouseDown(x, y)) return;
    int row = rowAt(y), column = columnAt(x);
    if (row < 0 || column < 0) {
        SetListIndex(-1);
        return;
    }
    QRect cell = visualRect(model()->index(row, column));
    QPoint inCell(x - cell.x(), y - cell.y());
    if (mayDrag && dragReorder_) {
        SetListIndex(row);
        pressed_ = QPersistentModelIndex(model()->index(row, column));
        pressInCell_ = inCell;
        pressPos_ = e.position().toPoint();
        return;
    }
    if (CellClick && CellClick(row, column, inCell.x(), inCell.y())) return;
    if (row >= rowCount()) return;  // the handler removed rows
    SetListIndex(row);
}

void ListBox::endPress() {
    pressed_ = QPersistentModelIndex();
    reordering_ = false;
    dropRow_ = -1;
}

int ListBox::insertionRow(int y) const {
    int row = rowAt(y);
    if (row < 0) return y < 0 ? 0 : rowCount();
    QRect r = visualRect(model()->index(row, 0));
    return y >= r.center().y() ? row + 1 : row;
}

void ListBox::onMouseMove(QMouseEvent& e) {
    e.accept();
    if (!pressed_.isValid() || !(e.buttons() & Qt::LeftButton)) return;
    if (!reordering_ &&
        (e.position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    reordering_ = true;
    dropRow_ = insertionRow(int(e.position().y()));
    viewport()->update();
}

// The release ends the press before the program hears of it: its handlers
// may run dialogs whose event loops bring the next press.
void ListBox::onMouseRelease(QMouseEvent& e) {
    e.accept();
    if (e.button() != Qt::LeftButton) return;
    const QPersistentModelIndex pressed = pressed_;
    const int insertAt = dropRow_;
    const bool reordered = reordering_;
    endPress();
    viewport()->update();
    if (!pressed.isValid()) return;  // no press held, or its row went meanwhile
    const int from = pressed.row();
    if (!reordered) {
        if (CellClick && CellClick(from, pressed.column(), pressInCell_.x(), pressInCell_.y()))
            SetListIndex(-1);
        return;
    }
    int to = insertAt > from ? insertAt - 1 : insertAt;
    if (to == from) return;
    if (DragReorderRows && DragReorderRows(to, -1)) return;
    if (!pressed.isValid()) return;
    moveRow(pressed.row(), std::min(to, rowCount() - 1));
}

void ListBox::moveRow(int from, int to) {
    QList<QTableWidgetItem*> cells;
    for (int c = 0; c < columnCount(); ++c) cells << takeItem(from, c);
    removeRow(from);
    insertRow(to);
    for (int c = 0; c < columnCount(); ++c) setItem(to, c, cells[c]);
    SetListIndex(to);
}

void ListBox::onMouseEnter() {
    if (MouseEnter) MouseEnter();
}

void ListBox::onMouseLeave() {
    if (MouseExit) MouseExit();
}

// Keys that the open editor leaves (Return after it committed, the arrows)
// end here: they neither move the current row, which would close the
// editor, nor reach the window's own keys.
void ListBox::keyPressEvent(QKeyEvent* e) {
    if (editing()) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void ListBox::focusInEvent(QFocusEvent* e) {
    QTableWidget::focusInEvent(e);
    if (GotFocus) GotFocus();
}

}  // namespace platform
