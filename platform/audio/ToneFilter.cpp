/*
 * Turns bass and treble settings into a low and a high shelving biquad per channel, run low then
 * high on every frame. Reset takes the settings at once and clears the filter memory. SetTargets
 * only moves the targets, and Process glides toward them in 32-frame steps, redesigning the
 * coefficients while keeping the filter state.
 */
#include "platform/audio/ToneFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

namespace {

// Coefficients are redesigned once per step rather than once per frame.
constexpr std::size_t kGlideStep = 32;  // frames between coefficient updates
constexpr double kGlideSeconds = 0.03;
// A gain this close to its target snaps to it, so a glide ends in exact equality, which Flat and
// Glide's early return test for.
constexpr double kSnapDb = 0.005;

struct Coefficients {
    double b0, b1, b2, a1, a2;
};

// The cookbook's shelves with slope S = 1; high selects the high shelf.
Coefficients Shelf(double frequency, double gainDb, bool high) {
    // The gain in dB over 40 gives the square root of the linear gain, as the cookbook shelves
    // take it. With S = 1, alpha reduces to sin(w0)/2 times root 2.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / kEngineRate;
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / 2.0 * std::sqrt(2.0);
    const double root = 2.0 * std::sqrt(a) * alpha;
    const double sign = high ? -1.0 : 1.0;  // the high shelf mirrors the cosine terms
    const double b0 = a * ((a + 1) - sign * (a - 1) * cosw + root);
    const double b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * cosw);
    const double b2 = a * ((a + 1) - sign * (a - 1) * cosw - root);
    const double a0 = (a + 1) + sign * (a - 1) * cosw + root;
    const double a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * cosw);
    const double a2 = (a + 1) + sign * (a - 1) * cosw - root;
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

double GlideTowards(double current, double target, double share) {
    double next = current + (target - current) * share;
    return std::fabs(target - next) < kSnapDb ? target : next;
}

}  // namespace

// Linear and clamped: 128 gives 128 × 12 / 255 ≈ 6.02 dB, and 300 acts as 255, giving +12 dB.
double ToneGainDb(int setting) { return std::clamp(setting, -255, 255) * kToneRangeDb / 255.0; }

void ToneFilter::Reset(int bass, int treble) {
    targetBassDb_ = bassDb_ = ToneGainDb(bass);
    targetTrebleDb_ = trebleDb_ = ToneGainDb(treble);
    ClearState();
    Design();
}

void ToneFilter::ClearState() {
    for (auto* filters : {&low_, &high_}) {
        for (Biquad& f : *filters) f.s1 = f.s2 = 0;
    }
}

void ToneFilter::SetTargets(int bass, int treble) {
    targetBassDb_ = ToneGainDb(bass);
    targetTrebleDb_ = ToneGainDb(treble);
}

bool ToneFilter::Flat() const {
    return bassDb_ == 0 && trebleDb_ == 0 && targetBassDb_ == 0 && targetTrebleDb_ == 0;
}

void ToneFilter::Design() {
    Coefficients low = Shelf(kBassShelfHz, bassDb_, false);
    Coefficients high = Shelf(kTrebleShelfHz, trebleDb_, true);
    for (int c = 0; c < 2; ++c) {
        low_[c].b0 = low.b0, low_[c].b1 = low.b1, low_[c].b2 = low.b2;
        low_[c].a1 = low.a1, low_[c].a2 = low.a2;
        high_[c].b0 = high.b0, high_[c].b1 = high.b1, high_[c].b2 = high.b2;
        high_[c].a1 = high.a1, high_[c].a2 = high.a2;
    }
}

void ToneFilter::Glide(std::size_t frames) {
    if (bassDb_ == targetBassDb_ && trebleDb_ == targetTrebleDb_) return;
    // An exponential approach over the frames just done: a time constant's worth of frames closes
    // 1 − e⁻¹ ≈ 63 % of the gap.
    double share = 1.0 - std::exp(-static_cast<double>(frames) / (kGlideSeconds * kEngineRate));
    bassDb_ = GlideTowards(bassDb_, targetBassDb_, share);
    trebleDb_ = GlideTowards(trebleDb_, targetTrebleDb_, share);
    Design();
}

void ToneFilter::Process(float* left, float* right, std::size_t frames) {
    // Flat also needs the current gains at zero, so a knob turned back to 0 keeps filtering until
    // its glide has snapped there.
    if (Flat()) {
        // A flat shelf passes its input through; starting again from rest
        // later makes no transient.
        ClearState();
        return;
    }
    for (std::size_t start = 0; start < frames; start += kGlideStep) {
        std::size_t n = std::min(kGlideStep, frames - start);
        Glide(n);
        for (std::size_t i = start; i < start + n; ++i) {
            left[i] = high_[0].Run(low_[0].Run(left[i]));
            right[i] = high_[1].Run(low_[1].Run(right[i]));
        }
    }
}

}  // namespace platform::audio
