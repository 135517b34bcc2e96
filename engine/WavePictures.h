#pragma once
// The waveform picture's size and colours, the placeholder pictures that stand
// in the waveform strip instead of a waveform, and the one-pixel column line
// the waveform is drawn with.

#include "platform/gui/Picture.h"

namespace wave {

using platform::Color;
using platform::PicturePtr;

inline constexpr int kPictureWidth = 836;
inline constexpr int kPictureHeight = 44;
inline constexpr int kMidlineY = 22;

inline constexpr Color kGroundColor = 0x101626;
inline constexpr Color kWaveColor = 0x008B9D;
inline constexpr Color kFailureColor = 0x8E0000;
inline constexpr Color kTimeoutColor = 0x600000;

enum class Placeholder {
    Flat,        // waveforms off, or a video file
    Generating,  // while a background build runs
    Failure,     // a build or legacy creation that failed
    Timeout,     // a background build that ran too long
};

// A new 836 x 44 picture: ground, midline in the placeholder's colour and, for
// Generating and Timeout, its text in the waveform colour at x 10, baseline 37.
PicturePtr makePlaceholder(Placeholder kind);

// The ground and a midline in midlineColor: the start of every waveform picture.
PicturePtr makeGroundWithMidline(Color midlineColor);

// Sets the pixels (x, y) for y from y1 to y2, both included, in colour; the
// part outside the picture is left out.
void drawColumnLine(platform::Picture& pic, int x, int y1, int y2, Color colour);

}  // namespace wave
