#pragma once
// The symbols on the skin buttons, drawn to fit any button size.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace skin {

enum class Symbol {
    Reverse,  // play backwards: a triangle pointing left
    Pause,    // two bars
    Play,     // a triangle pointing right
    Marks,    // a play triangle between the marks' brackets
    Repeat,   // a circling arrow
    Minus,
    Plus,
    Clear,     // a cross
    MarkIn,    // the word IN
    MarkOut,   // the word OUT
    Previous,  // bar and triangle to the left
    Next,      // triangle and bar to the right
};

// Draws the symbol centred in r (the button face) in one colour.
void DrawSymbol(QPainter& p, Symbol symbol, const QRectF& r, const QColor& color);

}  // namespace skin
