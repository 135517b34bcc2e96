#include "platform/media/SoundLikeness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace platform {

namespace {

// The low band compared sample for sample ends at kLowBandHz: the filter
// passes up to about 2 kHz and holds back more than 100 dB from about
// 3.5 kHz, below the lowest band an encoder codes as noise (4 kHz).
constexpr double kLowBandHz = 2700;
constexpr double kStopDb = 100;
constexpr double kTapsAt44k = 201;
// Below the noise bands, two draws agree to this many steps (the rounding of
// both decodings, and what the filter lets through from above).
constexpr int kLowSteps = 4;
// Above them, their levels agree to this (two draws of the same noise over a
// comparison's frames lie well within it).
constexpr double kLevelDb = 0.5;
// Sound above the noise bands this quiet (RMS, in steps) has no level to
// compare.
constexpr double kQuietSteps = 4;

// A windowed-sinc low-pass filter (Kaiser window) for the rate, odd length.
std::vector<double> LowPass(int rate) {
    int taps = static_cast<int>(std::lround(kTapsAt44k * rate / 44100.0)) | 1;
    taps = std::max(taps, 31);
    const double beta = 0.1102 * (kStopDb - 8.7);
    const double cutoff = kLowBandHz / rate;  // in cycles a sample
    const int half = taps / 2;
    std::vector<double> h(static_cast<std::size_t>(taps));
    double sum = 0;
    for (int k = 0; k < taps; ++k) {
        const int n = k - half;
        const double x = static_cast<double>(n) / half;
        const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - x * x))) /
                              std::cyl_bessel_i(0.0, beta);
        const double sinc =
            n == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * n) / (std::numbers::pi * n);
        h[static_cast<std::size_t>(k)] = sinc * window;
        sum += h[static_cast<std::size_t>(k)];
    }
    for (double& v : h) v /= sum;
    return h;
}

}  // namespace

bool DrawsNoise(int codecId) { return codecId == AV_CODEC_ID_AAC; }

SoundComparison CompareDecodings(const std::int16_t* a, const std::int16_t* b, std::int64_t frames,
                                 int channels, int rate, bool drawsNoise) {
    SoundComparison c;
    const std::int64_t values = std::max<std::int64_t>(frames, 0) * std::max(channels, 0);
    for (std::int64_t i = 0; i < values; ++i) {
        c.steps = std::max(c.steps, std::abs(int{a[i]} - int{b[i]}));
    }
    if (c.steps <= kSameSteps) return c;
    c.likeness = Likeness::Different;
    if (!drawsNoise || frames < kFewestJudgedFrames || rate <= 0) return c;
    const std::vector<double> h = LowPass(rate);
    const auto taps = static_cast<std::int64_t>(h.size());
    if (frames <= taps) return c;
    const std::int64_t half = taps / 2;
    double highA = 0;
    double highB = 0;
    double lowMost = 0;
    for (int ch = 0; ch < channels; ++ch) {
        for (std::int64_t n = half; n < frames - half; ++n) {
            double lowA = 0;
            double lowB = 0;
            const std::int64_t from = (n - half) * channels + ch;
            for (std::int64_t k = 0; k < taps; ++k) {
                const std::int64_t i = from + k * channels;
                lowA += h[static_cast<std::size_t>(k)] * a[i];
                lowB += h[static_cast<std::size_t>(k)] * b[i];
            }
            lowMost = std::max(lowMost, std::abs(lowA - lowB));
            const double upA = a[n * channels + ch] - lowA;
            const double upB = b[n * channels + ch] - lowB;
            highA += upA * upA;
            highB += upB * upB;
        }
    }
    c.lowSteps = static_cast<int>(std::ceil(lowMost));
    const double judged = static_cast<double>((frames - 2 * half) * channels);
    const double quiet = kQuietSteps * kQuietSteps * judged;
    if (highA > quiet || highB > quiet) {
        c.levelDb = std::abs(10 * std::log10(std::max(highA, 1.0) / std::max(highB, 1.0)));
    }
    if (c.lowSteps <= kLowSteps && c.levelDb <= kLevelDb) c.likeness = Likeness::OtherDraw;
    return c;
}

}  // namespace platform
