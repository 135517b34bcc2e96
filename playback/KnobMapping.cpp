#include "playback/KnobMapping.h"

#include <algorithm>
#include <cmath>

namespace knobs {

namespace {

// The whole part of x, kept as a Double: the mappings multiply it again.
double whole(double x) { return std::isnan(x) ? 0.0 : std::trunc(x); }

// A computed position held within the travel; computed in Doubles, so an
// out-of-range stored value never overflows on the way.
std::int32_t held(double position, Travel travel) {
    return static_cast<std::int32_t>(std::clamp(position, double(travel.low), double(travel.high)));
}

}  // namespace

std::int32_t dragTo(std::int32_t position, std::int32_t delta, Travel travel) {
    return held(double(position) + double(delta), travel);
}

std::int32_t volumeAtTop(std::int32_t top) {
    double p = whole((216.0 - (top - 43.0)) / 216.0 * 100.0);
    return std::int32_t(whole(p * 2.56));
}

std::int32_t toneAtTop(std::int32_t top) {
    double p = whole((146.0 - (top - 43.0)) / 146.0 * 100.0);
    std::int32_t v = std::int32_t(whole(p * 5.1)) - 255;
    // 5.1 x 50 and 5.1 x 100 fall just short of 255 and 510: centre and top
    // read -1 and 254 without these two fix-ups.
    if (v == -1) v = 0;
    if (v == 254) v = 255;
    return v;
}

std::int32_t panAtLeft(std::int32_t left) {
    double p = whole((65.0 - (left - 487.0)) / 65.0 * 100.0);
    std::int32_t v = 128 - std::int32_t(whole(p * 2.56));
    return v == 128 ? 127 : v;
}

std::int32_t topForVolume(std::int32_t volume) {
    double p = whole(volume / 256.0 * 100.0);
    return held(259.0 - whole(p * 2.16), kVolumeTravel);
}

std::int32_t topForTone(std::int32_t tone) {
    double p = whole((double(tone) + 255.0) / 510.0 * 100.0);
    return toneDetent(held(189.0 - whole(p * 1.46), kToneTravel));
}

std::int32_t leftForPan(std::int32_t pan) {
    double p = whole((double(pan) + 128.0) / 256.0 * 100.0);
    return panDetent(held(whole(p * 0.65) + 487.0, kPanTravel));
}

std::int32_t toneDetent(std::int32_t top) { return top > 110 && top < 120 ? 115 : top; }

std::int32_t panDetent(std::int32_t left) { return left > 514 && left < 524 ? 519 : left; }

}  // namespace knobs
