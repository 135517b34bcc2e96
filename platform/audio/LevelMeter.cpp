/*
 * Tracks the peak of each channel, holding it and letting it decay exponentially with each
 * measured block, and converts it to the 0..256 meter scale.
 */
#include "platform/audio/LevelMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

namespace {

constexpr double kReleaseSeconds = 0.15;

double Peak(const float* data, std::size_t frames) {
    float peak = 0;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(data[i]));
    return peak;
}

}  // namespace

void LevelMeter::Reset() { left_ = right_ = 0; }

void LevelMeter::Measure(const float* left, const float* right, std::size_t frames) {
    // The decay scales with block length: a 256-frame block falls by exp(-256/6615), about 3.8%.
    double fall = std::exp(-static_cast<double>(frames) / (kReleaseSeconds * kEngineRate));
    left_ = std::max(Peak(left, frames), left_ * fall);
    right_ = std::max(Peak(right, frames), right_ * fall);
}

int LevelMeter::ToScale(double peak) {
    return static_cast<int>(std::lround(std::min(peak, 1.0) * 256.0));
}

}  // namespace platform::audio
