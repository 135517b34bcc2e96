#pragma once
// Where a window opens: inside the available area of the screen it opens on
// (the screen less its panels and docks), frame and title bar included, so
// that it shows whole and its title bar can be reached. GUI thread only.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace platform {

// frame moved, never resized, by as little as it takes to lie inside
// available. A frame wider or taller than available keeps its left or top
// edge inside (the title bar and the close box stay reachable).
QRect FitInside(const QRect& frame, const QRect& available);

// The available area of the screen under point; the primary screen's when no
// screen is there. Empty without any screen.
QRect AvailableAreaAt(const QPoint& point);

// The frame the window system puts around the top-level widget window: its
// own once it has one; before that, the frame of the window it belongs to
// (the best guess of what it will get); else none.
QMargins FrameMarginsOf(const QWidget& window);

// Moves the top-level widget window, shown or not yet, so that it lies with
// its frame inside the available area of the screen under its centre.
void KeepInsideScreen(QWidget& window);

}  // namespace platform
