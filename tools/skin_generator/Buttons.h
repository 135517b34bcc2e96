#pragma once
// The faces of the skin buttons and the masks that make the round ones round.

#include <QImage>
#include <QSize>

#include "Symbols.h"

namespace skin {

enum class ButtonState { Normal, Lit, Pressed };

// What a button shows: a symbol, or a short word when text is set.
struct Glyph {
    Symbol symbol = Symbol::Play;
    const char* text = nullptr;
};

// A round button face (transport 48 x 49, small 31 x 33). The corners outside
// the circle are module-coloured and made transparent by RoundMask.
QImage RoundButton(QSize size, Symbol symbol, ButtonState state);

// White (opaque) inside the button's circle, black (transparent) outside,
// grey along the edge; a greyscale picture.
QImage RoundMask(QSize size);

// A rectangular button with rounded corners (menu and playlist buttons),
// drawn on the module colour that surrounds it; shown unmasked.
QImage RectButton(QSize size, Glyph glyph, ButtonState state);

// A frame nudge (19 x 9) inside the mark readouts: plus or minus.
QImage NudgeButton(QSize size, bool plus, ButtonState state);

}  // namespace skin
