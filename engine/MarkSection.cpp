#include "engine/MarkSection.h"

#include <cmath>

#include "engine/Trainer.h"

namespace engine {

namespace {
// Far above the noise of repeated 0.04 s steps, far below anything audible.
constexpr double kNoiseSeconds = 1e-6;
constexpr double kFramesPerSecond = 25;

// The whole frames from the start that the time code of seconds shows.
double shownFrames(double seconds) {
    return std::floor(seconds) * kFramesPerSecond + Trainer::timecodeFrames(seconds);
}

// Frame n's time: n / 25 s, raised by the few units in the last place that
// the time code's floors need to show frame n for it (1.16 s alone shows
// frame 28, one short of 29).
double frameTime(double n) {
    constexpr int kMostSteps = 16;
    double t = n / kFramesPerSecond;
    for (int i = 0; i < kMostSteps && shownFrames(t) < n; ++i) t = std::nextafter(t, INFINITY);
    return t;
}
}  // namespace

double nudgedMark(double mark, int frames) {
    const double count = mark * kFramesPerSecond;
    const double whole = std::round(count);
    if (!std::isfinite(count) || std::abs(count - whole) > kNoiseSeconds * kFramesPerSecond)
        return mark + frames * kFrameSeconds;
    return frameTime(whole + frames);
}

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
