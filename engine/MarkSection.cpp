#include "engine/MarkSection.h"

namespace engine {

namespace {
// Far above the noise of repeated 0.04 s steps, far below anything audible.
constexpr double kNoiseSeconds = 1e-6;
}  // namespace

bool lessThanAFrameApart(double markIn, double markOut) {
    return !(markOut - markIn >= kFrameSeconds - kNoiseSeconds);
}

MarkSection playedSection(double markIn, double markOut, double duration) {
    const bool unset = markIn == -1 || markOut == -1;
    if (unset || lessThanAFrameApart(markIn, markOut) || (markIn <= 0 && markOut >= duration)) {
        return {.start = 0, .end = duration, .wholeSong = true};
    }
    return {.start = markIn, .end = markOut};
}

}  // namespace engine
