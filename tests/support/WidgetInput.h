#pragma once
// Driving widgets by synthetic input in tests.

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace testsupport {

// Shows a top-level window and makes it the active one, then waits (with a
// generous limit) until the window system's activation has arrived, as it
// has by the time a user reaches the window: a test hovers, clicks or starts
// timers only after that. False when the window never became active.
bool ShowActive(QWidget& window);

// Mouse input delivered straight to a widget, at a point in its coordinates.
void Press(QWidget& w, QPoint at, bool secondaryButton = false);
void Drag(QWidget& w, QPoint to);   // a move with the primary button held
void Hover(QWidget& w, QPoint at);  // a move with no button held
void Release(QWidget& w, QPoint at, bool secondaryButton = false);
void DoubleClick(QWidget& w, QPoint at);
void Enter(QWidget& w);
void Leave(QWidget& w);

// A key press (and its release) delivered to a widget, as the keyboard sends
// it to the widget with the focus: the key, the text it types, the modifiers
// held, and whether it is a repeat of a held key.
void TypeKey(QWidget& w, Qt::Key key, const QString& text = {},
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);

}  // namespace testsupport
