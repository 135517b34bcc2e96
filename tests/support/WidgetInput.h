#pragma once
// Driving widgets by synthetic input in tests.

#include <QPoint>

class QWidget;

namespace testsupport {

// Mouse input delivered straight to a widget, at a point in its coordinates.
void Press(QWidget& w, QPoint at, bool secondaryButton = false);
void Drag(QWidget& w, QPoint to);   // a move with the primary button held
void Hover(QWidget& w, QPoint at);  // a move with no button held
void Release(QWidget& w, QPoint at, bool secondaryButton = false);
void DoubleClick(QWidget& w, QPoint at);
void Enter(QWidget& w);
void Leave(QWidget& w);

}  // namespace testsupport
