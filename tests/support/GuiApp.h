#pragma once
// The one QApplication that GUI tests need, and small helpers to drive
// widgets by synthetic input.

#include <QPoint>
#include <functional>

class QWidget;

namespace testsupport {

// Creates the application on the first call (offscreen under ctest).
void EnsureGuiApp();

// A test fixture base that makes sure the application exists.
struct GuiTest {
    GuiTest() { EnsureGuiApp(); }
};

// Mouse input delivered straight to a widget, at a point in its coordinates.
void Press(QWidget& w, QPoint at, bool secondaryButton = false);
void Drag(QWidget& w, QPoint to);   // a move with the primary button held
void Hover(QWidget& w, QPoint at);  // a move with no button held
void Release(QWidget& w, QPoint at, bool secondaryButton = false);
void DoubleClick(QWidget& w, QPoint at);
void Enter(QWidget& w);
void Leave(QWidget& w);

// Runs the event loop until done() holds or timeoutMs pass; the last done().
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace testsupport
