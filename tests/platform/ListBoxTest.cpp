// The list box: cells of hidden columns, rows, selection, clicks, in-place
// editing, drag reordering and the program's cell paint.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <stdexcept>

#include "platform/gui/ListBox.h"
#include "platform/gui/Picture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WidgetInput.h"

using namespace platform;
using testsupport::Press;
using testsupport::Release;

namespace {

// Fourteen columns with only the first shown, drag reordering on, and the list shown and
// processed, so row heights and viewport geometry are real before any test measures them.
class ListBoxTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    ListBoxTest() : list(nullptr, "lst", 14) {
        // "*" gives column 0 the remaining width; the widths of 0 hide columns 1 to 13.
        list.SetColumnWidths("*,0,0,0,0,0,0,0,0,0,0,0,0,0");
        list.SetTextSize(12);
        list.SetEnableDragReorder(true);
        list.resize(211, 263);
        list.show();
        QApplication::processEvents();
    }
    // Column 1 of each row gets "/songs/" plus its name, so the tests can check that moves carry
    // hidden cells with them.
    void addRows(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            list.AddRow(n);
            list.SetCell(list.LastIndex(), 1, std::string("/songs/") + n);
        }
    }
    // A point 20 pixels in, at the middle of the row, counted from the top of the viewport: with a
    // row height of 15, row 2 gives y = 30 + 7 = 37. It assumes the list is not scrolled.
    QPoint rowPoint(int row) const { return {20, row * list.RowHeight() + list.RowHeight() / 2}; }
    // The given column's cells, top row first.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> v;
        for (int r = 0; r < list.ListCount(); ++r) v.push_back(list.Cell(r, c));
        return v;
    }

    ListBox list;
};

TEST_F(ListBoxTest, OnlyTheFirstColumnIsShownAndTakesTheWholeWidth) {
    EXPECT_EQ(list.ColumnCount(), 14);
    EXPECT_TRUE(list.ColumnVisible(0));
    for (int c = 1; c < 14; ++c) EXPECT_FALSE(list.ColumnVisible(c)) << c;
    // The single shown column fills the whole viewport.
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width());
}

// A cell never set reads as ""; any row or column outside the list throws std::out_of_range, for
// reading, writing and removing alike.
TEST_F(ListBoxTest, RowsKeepTheirCellsAndCellsOutsideTheListAreErrors) {
    addRows({"a", "b", "c"});
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.LastIndex(), 2);
    EXPECT_EQ(list.Cell(1, 1), "/songs/b");
    EXPECT_EQ(list.Cell(1, 13), "");
    list.SetCell(2, 2, "*");
    EXPECT_EQ(list.Cell(2, 2), "*");
    EXPECT_THROW(list.Cell(3, 0), std::out_of_range);
    EXPECT_THROW(list.Cell(0, 14), std::out_of_range);
    EXPECT_THROW(list.SetCell(-1, 0, "x"), std::out_of_range);
    EXPECT_THROW(list.RemoveRow(3), std::out_of_range);
    // Removing row 0 moves the later rows up by one.
    list.RemoveRow(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"b", "c"}));
    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST_F(ListBoxTest, ListIndexAndScrollPosition) {
    for (int i = 0; i < 40; ++i) list.AddRow("row " + std::to_string(i));
    // -1 means no row is selected.
    EXPECT_EQ(list.ListIndex(), -1);
    list.SetListIndex(5);
    EXPECT_EQ(list.ListIndex(), 5);
    list.SetListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    list.SetScrollPosition(10);
    EXPECT_EQ(list.ScrollPosition(), 10);
    // rowAt takes a y coordinate: y = 1 lies in the top row shown, which is row 10 after
    // scrolling.
    EXPECT_EQ(list.rowAt(1), 10);
}

// The order is MouseDown, then CellClick, then selection. MouseDown answering false lets the click
// go on; CellClick answering true keeps the selection where it was.
TEST_F(ListBoxTest, AClickRaisesMouseDownThenCellClickThenSelectsTheRow) {
    addRows({"a", "b", "c"});
    std::vector<std::string> log;
    bool contextual = false;
    list.MouseDown = [&](int, int) {
        log.push_back("down");
        return false;
    };
    list.CellClick = [&](int row, int column, int, int) {
        log.push_back("cell " + std::to_string(row) + "," + std::to_string(column));
        // Read inside CellClick, while the secondary press is still being handled.
        contextual = IsContextualClick();
        return false;
    };
    // Sent to the viewport, where the list receives its mouse presses.
    Press(*list.viewport(), rowPoint(1), /*secondaryButton=*/true);
    Release(*list.viewport(), rowPoint(1), true);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cell 1,0"}));
    EXPECT_TRUE(contextual);
    EXPECT_EQ(list.ListIndex(), 1);

    list.SetListIndex(-1);
    list.CellClick = [&](int, int, int, int) { return true; };  // the program keeps the click
    Press(*list.viewport(), rowPoint(2));
    Release(*list.viewport(), rowPoint(2));
    EXPECT_EQ(list.ListIndex(), -1);
}

// The second press of a double click raises its own CellClick before DoubleClick; by then row 1 is
// already selected.
TEST_F(ListBoxTest, ADoubleClickFollowsTheClickOfItsSecondPress) {
    addRows({"a", "b"});
    std::vector<std::string> log;
    list.CellClick = [&](int row, int, int, int) {
        log.push_back("cell " + std::to_string(row));
        return false;
    };
    // Logs the selection as it stands when DoubleClick runs.
    list.DoubleClick = [&] { log.push_back("double " + std::to_string(list.ListIndex())); };
    Press(*list.viewport(), rowPoint(1));
    Release(*list.viewport(), rowPoint(1));
    testsupport::DoubleClick(*list.viewport(), rowPoint(1));
    Release(*list.viewport(), rowPoint(1));
    EXPECT_EQ(log, (std::vector<std::string>{"cell 1", "cell 1", "double 1"}));
}

// Row 0 dragged near the bottom of row 2 is reported as new position 2 with parent -1, then moved
// with every cell, hidden ones included, once the handler answers false. An answer of true leaves
// the order as it was.
TEST_F(ListBoxTest, DraggingARowMovesAllItsCellsAfterTellingTheProgram) {
    addRows({"a", "b", "c", "d"});
    list.SetCell(0, 2, "*");
    std::vector<int> told;
    list.DragReorderRows = [&](int newPosition, int parent) {
        EXPECT_EQ(parent, -1);
        told.push_back(newPosition);
        return false;
    };
    Press(*list.viewport(), rowPoint(0));
    testsupport::Drag(*list.viewport(), rowPoint(1));
    // Half a row minus one pixel below row 2's middle stays inside row 2, near its lower edge.
    testsupport::Drag(*list.viewport(), rowPoint(2) + QPoint(0, list.RowHeight() / 2 - 1));
    Release(*list.viewport(), rowPoint(2));
    EXPECT_EQ(told, std::vector<int>{2});
    EXPECT_EQ(column(0), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(column(1),
              (std::vector<std::string>{"/songs/b", "/songs/c", "/songs/a", "/songs/d"}));
    EXPECT_EQ(list.Cell(2, 2), "*");

    list.DragReorderRows = [&](int, int) { return true; };  // the program keeps the order
    Press(*list.viewport(), rowPoint(3));
    // Near the top edge of row 0, which would put row 3 first if the handler allowed it.
    testsupport::Drag(*list.viewport(), rowPoint(0) - QPoint(0, list.RowHeight() / 2 - 1));
    Release(*list.viewport(), rowPoint(0));
    EXPECT_EQ(column(0), (std::vector<std::string>{"b", "c", "a", "d"}));
}

// A press released where it began is no drag, so DragReorderRows is never asked.
TEST_F(ListBoxTest, AClickWithoutDragMovesNothing) {
    addRows({"a", "b"});
    int told = 0;
    // The comma expression counts the call and still answers false.
    list.DragReorderRows = [&](int, int) { return ++told, false; };
    Press(*list.viewport(), rowPoint(0));
    Release(*list.viewport(), rowPoint(0));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b"}));
}

// On a list whose rows can be dragged, a left press is a click only once it
// is released without having dragged its row: the click comes at the
// release, for the row pressed, wherever that row is by then.
TEST_F(ListBoxTest, ALeftPressClicksAtItsReleaseUnlessItDraggedTheRow) {
    // Half the platform's drag start distance, but at least 1 pixel, so the slip stays below the
    // drag threshold.
    const int h = list.RowHeight();
    const int slight = std::max(1, QApplication::startDragDistance() / 2);
    struct Case {
        const char* name;
        std::vector<QPoint> moves;
        QPoint releaseAt;
        bool removeFirstRowWhileHeld;
        std::vector<std::string> clicks;
        std::vector<std::string> order;
    } cases[] = {
        {.name = "still",
         .moves = {},
         .releaseAt = rowPoint(1),
         .removeFirstRowWhileHeld = false,
         .clicks = {"b"},
         .order = {"a", "b", "c"}},
        {.name = "a slight slip",
         .moves = {rowPoint(1) + QPoint(0, slight)},
         .releaseAt = rowPoint(1) + QPoint(0, slight),
         .removeFirstRowWhileHeld = false,
         .clicks = {"b"},
         .order = {"a", "b", "c"}},
        {.name = "dragged below the last row",
         .moves = {rowPoint(1) + QPoint(0, h / 2), rowPoint(2), rowPoint(2) + QPoint(0, h / 2)},
         .releaseAt = rowPoint(2) + QPoint(0, h / 2),
         .removeFirstRowWhileHeld = false,
         .clicks = {},
         .order = {"a", "c", "b"}},
        {.name = "dragged away and back",
         .moves = {rowPoint(2), rowPoint(1)},
         .releaseAt = rowPoint(1),
         .removeFirstRowWhileHeld = false,
         .clicks = {},
         .order = {"a", "b", "c"}},
        {.name = "a row above removed while held",
         .moves = {},
         .releaseAt = rowPoint(1),
         .removeFirstRowWhileHeld = true,
         .clicks = {"b"},
         .order = {"b", "c"}},
    };
    // Each case starts from rows a, b, c; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.DeleteAllRows();
        addRows({"a", "b", "c"});
        std::vector<std::string> clicks;
        // held is true from before the press until before the release, so any CellClick run in
        // between sets clickedWhileHeld.
        bool clickedWhileHeld = false, held = false;
        list.CellClick = [&](int row, int, int, int) {
            clickedWhileHeld |= held;
            clicks.push_back(list.Cell(row, 0));
            return false;
        };
        // Answering false lets every drag in the cases actually move rows.
        list.DragReorderRows = [](int, int) { return false; };
        held = true;
        Press(*list.viewport(), rowPoint(1));
        // Selection shows at the press, although the click waits for the release.
        EXPECT_EQ(list.ListIndex(), 1) << "the pressed row shows selected";
        // Row b moves to index 0, yet the release still clicks b, because the click follows the
        // pressed row.
        if (c.removeFirstRowWhileHeld) list.RemoveRow(0);
        for (QPoint to : c.moves) testsupport::Drag(*list.viewport(), to);
        held = false;
        Release(*list.viewport(), c.releaseAt);
        EXPECT_FALSE(clickedWhileHeld);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(column(0), c.order);
    }

    // A press whose row goes while it is held clicks nothing and drags nothing.
    list.DeleteAllRows();
    // Row b is pressed and then removed while held; dragging to row 0 and releasing must neither
    // click nor move the remaining "a".
    addRows({"a", "b"});
    int clicks = 0;
    list.CellClick = [&](int, int, int, int) { return ++clicks, false; };
    Press(*list.viewport(), rowPoint(1));
    list.RemoveRow(1);
    testsupport::Drag(*list.viewport(), rowPoint(0));
    Release(*list.viewport(), rowPoint(0));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(column(0), std::vector<std::string>{"a"});
}

// EditCell opens a QLineEdit inside the list. Return commits the text and raises CellAction with
// the edited row and column; Escape drops the text, so the cell keeps "a" and no action follows.
TEST_F(ListBoxTest, ACommittedEditRaisesCellActionAndACancelledOneDoesNot) {
    addRows({"a", "b"});
    std::vector<std::pair<int, int>> actions;
    list.CellAction = [&](int row, int column) { actions.emplace_back(row, column); };
    // An ASSERT_NE failing here only leaves the lambda. processEvents lets the editor finish
    // committing or cancelling before the test reads the cells.
    auto typeInEditor = [&](const QString& text, int key) {
        auto* editor = list.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(editor, &e);
        QApplication::processEvents();
    };
    list.EditCell(1, 0);
    typeInEditor("renamed", Qt::Key_Return);
    EXPECT_EQ(list.Cell(1, 0), "renamed");
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 0}}));

    list.EditCell(0, 0);
    typeInEditor("dropped", Qt::Key_Escape);
    EXPECT_EQ(list.Cell(0, 0), "a");
    EXPECT_EQ(actions.size(), 1u);
}

// Editing row 2 ("c") and then removing row 0 moves the edit to row 1, so the commit renames row 1
// and CellAction reports (1, 0). Once the edited row is removed, the commit changes nothing and
// raises no action.
TEST_F(ListBoxTest, AnEditFollowsItsRowWhenRowsAboveGoAndEndsSilentlyWithItsRow) {
    addRows({"a", "b", "c"});
    std::vector<std::pair<int, int>> actions;
    list.CellAction = [&](int row, int column) { actions.emplace_back(row, column); };
    // Looks the editor up again on each call, since each EditCell opens its own.
    auto commit = [&](const QString& text) {
        auto* editor = list.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &e);
        QApplication::processEvents();
    };
    list.EditCell(2, 0);
    list.RemoveRow(0);
    commit("renamed");
    EXPECT_EQ(column(0), (std::vector<std::string>{"b", "renamed"}));
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 0}}));

    list.EditCell(1, 0);
    list.RemoveRow(1);
    commit("gone");
    EXPECT_EQ(column(0), (std::vector<std::string>{"b"}));
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ListBoxTest, TheRowsShownAreTheViewportHeightInWholeRows) {
    // Whole rows only: the height divided by the row height, rounded down.
    EXPECT_EQ(list.VisibleRowCount(), list.viewport()->height() / list.RowHeight());
    list.resize(211, list.RowHeight() / 2);
    // A list shorter than one row still counts one row shown.
    EXPECT_EQ(list.VisibleRowCount(), 1);
}

// A list told how many rows it shows shares its height between them in
// whole pixels, before it is shown too; the strip left below them belongs to
// no row and is painted as the empty rows are.
TEST_F(ListBoxTest, AListOfAFixedRowCountShowsThatManyWholeRows) {
    // Never shown: 263 pixels shared by 17 rows gives 263 / 17 = 15 pixels a row, rounded down.
    ListBox hidden(nullptr, "hidden", 14);
    hidden.resize(211, 263);
    hidden.SetRowsShown(17);
    EXPECT_EQ(hidden.RowHeight(), 15);
    EXPECT_EQ(hidden.VisibleRowCount(), 17);

    // Thirty rows, more than any case shows, so scrolling to the end moves the list.
    for (int i = 0; i < 30; ++i) list.AddRow("row " + std::to_string(i));
    // Every background, empty rows included, is filled with one colour, so the strip below the
    // rows can be checked against it.
    list.CellBackgroundPaint = [](Graphics& g, int, int) {
        g.ForeColor = 0x0E1421;
        g.FillRect(0, 0, g.Width(), g.Height());
        return false;
    };
    // 263 / 17 = 15 leaves an 8-pixel strip, 100 / 7 = 14 leaves 2 pixels, and 120 / 8 = 15 leaves
    // none, so the pixel loop then checks nothing.
    struct Case {
        int height, rows, rowHeight;
    } cases[] = {{.height = 263, .rows = 17, .rowHeight = 15},
                 {.height = 100, .rows = 7, .rowHeight = 14},
                 {.height = 120, .rows = 8, .rowHeight = 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        list.SetRowsShown(c.rows);
        list.resize(211, c.height);
        QApplication::processEvents();
        EXPECT_EQ(list.RowHeight(), c.rowHeight);
        EXPECT_EQ(list.rowHeight(0), c.rowHeight);
        EXPECT_EQ(list.VisibleRowCount(), c.rows);
        // The viewport holds only the whole rows, for example 17 × 15 = 255 of 263 pixels.
        EXPECT_EQ(list.viewport()->height(), c.rows * c.rowHeight);
        // Scrolling past the end settles at ListCount minus the rows shown, such as 30 − 17 = 13,
        // so the last row is shown whole.
        list.SetScrollPosition(list.ListCount());
        EXPECT_EQ(list.ScrollPosition(), list.ListCount() - c.rows) << "the last row whole";
        Picture shot(list.grab().toImage());
        // Every pixel line from the end of the last row to the list's bottom edge must show the
        // background colour.
        for (int y = c.rows * c.rowHeight; y < c.height; ++y)
            EXPECT_EQ(shot.PixelAt(20, y), 0x0E1421u) << y;
        // Back to the top before the next case resizes the list.
        list.SetScrollPosition(0);
    }
    list.SetRowsShown(0);  // the rows follow the text again
    // With no fixed count, the row height is the font's line height plus 4 and the viewport fills
    // the list.
    EXPECT_EQ(list.RowHeight(), QFontMetrics(list.font()).height() + 4);
    EXPECT_EQ(list.viewport()->height(), list.height());
}

// The background handler is also called for the empty rows below the list, so it checks the row
// against ListCount before calling Cell, which throws for rows outside the list.
TEST_F(ListBoxTest, TheProgramPaintsCellsAndTheEmptyRowsBelow) {
    addRows({"plain", "marked"});
    list.SetCell(1, 2, "*");
    std::vector<int> backgroundRows;
    list.CellBackgroundPaint = [&](Graphics& g, int row, int) {
        backgroundRows.push_back(row);
        g.ForeColor = 0x0E1421;
        if (row < list.ListCount() && list.Cell(row, 2) == "*") g.ForeColor = 0x008B9D;
        g.FillRect(0, 0, g.Width(), g.Height());
        return false;
    };
    // Answering false keeps the list's own text drawing, in the colour the handler set: the marked
    // row gets 0x0E1421, the plain row 0x008B9D.
    list.CellTextPaint = [&](Graphics& g, int row, int, int, int) {
        g.ForeColor = list.Cell(row, 2) == "*" ? 0x0E1421 : 0x008B9D;
        return false;
    };
    Picture shot(list.grab().toImage());
    int h = list.RowHeight();
    // Sampled 20 pixels from the right edge, away from the text, so only the background shows.
    EXPECT_EQ(shot.PixelAt(list.width() - 20, h / 2), 0x0E1421u);          // ordinary row
    EXPECT_EQ(shot.PixelAt(list.width() - 20, h + h / 2), 0x008B9Du);      // marked row
    EXPECT_EQ(shot.PixelAt(list.width() - 20, 5 * h + h / 2), 0x0E1421u);  // below the rows
    // A row index above 2 proves the handler also painted rows past the two real ones.
    EXPECT_GT(*std::max_element(backgroundRows.begin(), backgroundRows.end()), 2);
    // The text of the ordinary row is drawn in the colour its handler chose.
    bool textColourFound = false;
    // Searches the left part of row 0, where its text is drawn, for the text colour.
    for (int x = 0; x < 60 && !textColourFound; ++x)
        for (int y = 0; y < h; ++y) textColourFound |= shot.PixelAt(x, y) == 0x008B9Du;
    EXPECT_TRUE(textColourFound);
}

}  // namespace
