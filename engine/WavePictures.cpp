/*
 * Builds the waveform strip's pictures. makeGroundWithMidline fills an 836 x 44 picture and draws
 * the midline across it, makePlaceholder adds the kind's text on top of that, and drawColumnLine
 * sets one clipped vertical run of pixels.
 */
#include "engine/WavePictures.h"

#include <algorithm>
#include <memory>

namespace wave {

namespace {

struct PlaceholderLook {
    Color midline;
    const char* text;  // nullptr: none
};

PlaceholderLook lookOf(Placeholder kind) {
    switch (kind) {
        case Placeholder::Flat:
            return {kWaveColor, nullptr};
        case Placeholder::Generating:
            return {kWaveColor, "Generating waveform..."};
        case Placeholder::Failure:
            return {kFailureColor, nullptr};
        case Placeholder::Timeout:
            return {kTimeoutColor, "Timeout"};
    }
    // Reached only for a value outside the four enumerators, which then looks like a failure.
    return {kFailureColor, nullptr};
}

constexpr int kTextX = 10;
constexpr int kTextBaseline = 37;

}  // namespace

PicturePtr makeGroundWithMidline(Color midlineColor) {
    auto pic = std::make_shared<platform::Picture>(kPictureWidth, kPictureHeight);
    // The colour constants hold no alpha byte; OR-ing in 0xff000000 makes each pixel opaque.
    pic->image().fill(0xff000000u | kGroundColor);
    for (int x = 0; x < kPictureWidth; ++x) {
        pic->image().setPixel(x, kMidlineY, 0xff000000u | midlineColor);
    }
    return pic;
}

PicturePtr makePlaceholder(Placeholder kind) {
    const PlaceholderLook look = lookOf(kind);
    PicturePtr pic = makeGroundWithMidline(look.midline);
    if (look.text) {
        auto g = pic->graphics();
        g->ForeColor = kWaveColor;
        g->TextAntialias = false;
        g->DrawString(look.text, kTextX, kTextBaseline);
    }
    return pic;
}

void drawColumnLine(platform::Picture& pic, int x, int y1, int y2, Color colour) {
    if (x < 0 || x >= pic.Width()) return;
    if (y1 > y2) std::swap(y1, y2);
    const int top = std::max(y1, 0);
    // Example: on a 44-high picture, y1 -5 and y2 60 draw rows 0 to 43. A run wholly outside
    // leaves top above bottom, so nothing is drawn.
    const int bottom = std::min(y2, pic.Height() - 1);
    for (int y = top; y <= bottom; ++y) pic.image().setPixel(x, y, 0xff000000u | colour);
}

}  // namespace wave
