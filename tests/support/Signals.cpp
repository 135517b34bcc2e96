/*
 * Builds interleaved stereo test signals, left equal to right, by sampling a function of time at
 * kTestRate through Generate, and measures one channel's samples as Channel extracts them. The
 * measures fit a tone's amplitude by least squares, time rising zero crossings, filter, and slide
 * windows; BurstTimes runs the windowed tone fit to find burst centres in seconds.
 */
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace testsupport {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

Stereo Generate(double seconds, const std::function<double(double)>& value) {
    // The frame count is seconds times the rate, rounded to nearest; each frame takes two floats.
    std::size_t frames = static_cast<std::size_t>(std::lround(seconds * kTestRate));
    Stereo s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        float v = static_cast<float>(value(static_cast<double>(i) / kTestRate));
        // Left and right get the same sample, at the even and odd index.
        s[2 * i] = s[2 * i + 1] = v;
    }
    return s;
}

Stereo Tone(double hz, double seconds, double amplitude) {
    return Generate(seconds, [&](double t) { return amplitude * std::sin(kTwoPi * hz * t); });
}

Stereo TwoTones(double hz1, double hz2, double seconds, double amplitude) {
    return Generate(seconds, [&](double t) {
        return amplitude * (std::sin(kTwoPi * hz1 * t) + std::sin(kTwoPi * hz2 * t));
    });
}

Stereo Chirp(double hz0, double hz1, double seconds, double amplitude) {
    // The phase is the integral of hz0 + sweep·t, so the frequency runs from hz0 at t = 0 to hz1
    // at t = seconds.
    double sweep = (hz1 - hz0) / seconds;
    return Generate(seconds, [&](double t) {
        return amplitude * std::sin(kTwoPi * (hz0 * t + 0.5 * sweep * t * t));
    });
}

Stereo Concat(const Stereo& a, const Stereo& b) {
    Stereo s(a);
    s.insert(s.end(), b.begin(), b.end());
    return s;
}

std::size_t Frames(const Stereo& s) { return s.size() / 2; }

std::vector<float> Channel(const Stereo& s, int channel, std::size_t first, std::size_t count) {
    std::size_t frames = Frames(s);
    // Clamping keeps the range inside the signal: with 10 frames, first 8 and count 5 give 2
    // samples, and a first past the end gives none; channel must be 0 or 1.
    first = std::min(first, frames);
    count = std::min(count, frames - first);
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) x[i] = s[2 * (first + i) + channel];
    return x;
}

double Rms(const std::vector<float>& x) {
    // Empty input gives 0 instead of dividing by zero.
    if (x.empty()) return 0;
    double sum = 0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double Peak(const std::vector<float>& x) {
    double peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(static_cast<double>(v)));
    return peak;
}

double ToneAmplitude(const std::vector<float>& x, double hz) {
    // Solve the 2x2 normal equations for a*sin + b*cos.
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double phase = kTwoPi * hz * static_cast<double>(i) / kTestRate;
        double s = std::sin(phase), c = std::cos(phase);
        ss += s * s, cc += c * c, sc += s * c;
        xs += x[i] * s, xc += x[i] * c;
    }
    // det is 0 when sines and cosines cannot be told apart, as for hz = 0 or a single sample; the
    // amplitude is then reported as 0.
    double det = ss * cc - sc * sc;
    if (det == 0) return 0;
    double a = (xs * cc - xc * sc) / det;
    double b = (xc * ss - xs * sc) / det;
    // a·sin + b·cos is one sine of amplitude √(a²+b²) whatever its phase: a = 0.3, b = 0.4 give
    // 0.5.
    return std::hypot(a, b);
}

double ZeroCrossingFrequency(const std::vector<float>& x) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        // Only rising crossings count, one per period.
        if (x[i] <= 0 && x[i + 1] > 0) {
            // Linear interpolation places the crossing between samples: x[i] = -0.2, x[i+1] = 0.6
            // put it at i + 0.25.
            double at = static_cast<double>(i) + x[i] / (x[i] - x[i + 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 3) return 0;
    // crossings − 1 whole periods span last − first samples: 5 crossings over 400 samples give one
    // period per 100 samples, kTestRate / 100 Hz.
    return (crossings - 1) * kTestRate / (last - first);
}

// A ratio of 0.5 gives about −6.02 dB; 0 gives minus infinity.
double ToDb(double ratio) { return 20.0 * std::log10(ratio); }

std::vector<float> HighPassed(const std::vector<float>& x, double hz) {
    // Four biquads with the Butterworth poles' quality factors.
    constexpr int kOrder = 8;
    // Works in double through all four stages and rounds to float once at the end.
    std::vector<double> y(x.begin(), x.end());
    const double w = kTwoPi * hz / kTestRate;
    const double c = std::cos(w);
    for (int k = 0; k < kOrder / 2; ++k) {
        // For k = 0 to 3, q runs from about 0.51 to about 2.56; the four stages in cascade make
        // the eighth-order response.
        const double q = 1.0 / (2.0 * std::cos(std::numbers::pi * (2 * k + 1) / (2.0 * kOrder)));
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        // Each stage's state restarts at zero, so every pass starts from silence.
        double z1 = 0, z2 = 0;
        for (double& v : y) {
            const double out = b0 * v + z1;
            z1 = b1 * v - a1 * out + z2;
            z2 = b2 * v - a2 * out;
            v = out;
        }
    }
    return std::vector<float>(y.begin(), y.end());
}

namespace {

// The RMS of every window of x, a quarter window apart, with its first value.
template <typename Pick>
double PickedWindowRms(const std::vector<float>& x, std::size_t window, std::size_t* at,
                       Pick better) {
    double picked = -1;
    // Windows start a quarter window apart, at least one sample apart so small windows still
    // advance.
    const std::size_t step = std::max<std::size_t>(1, window / 4);
    // Only whole windows count: input shorter than one window returns 0 and leaves *at untouched.
    for (std::size_t first = 0; first + window <= x.size(); first += step) {
        double sum = 0;
        for (std::size_t i = first; i < first + window; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        const double rms = std::sqrt(sum / static_cast<double>(window));
        // better is strict, so ties keep the earlier window.
        if (picked < 0 || better(rms, picked)) {
            picked = rms;
            if (at) *at = first;
        }
    }
    return std::max(picked, 0.0);
}

}  // namespace

double LoudestWindowRms(const std::vector<float>& x, std::size_t window, std::size_t* at) {
    return PickedWindowRms(x, window, at, std::greater<>());
}

double QuietestWindowRms(const std::vector<float>& x, std::size_t window, std::size_t* at) {
    return PickedWindowRms(x, window, at, std::less<>());
}

std::vector<double> BurstTimes(const Stereo& out, double hz) {
    const std::vector<float> x = Channel(out, 0);
    const std::size_t window = 128, hop = 32;
    // gap is 0.03 s counted in hops of 32 samples, rounded down.
    const std::size_t gap = static_cast<std::size_t>(0.03 * kTestRate) / hop;
    std::vector<double> times;
    double sum = 0, weighted = 0;
    // Starting at gap, quiet windows before the first burst never reach gap again, so nothing is
    // recorded until a burst resets quiet.
    std::size_t quiet = gap;
    for (std::size_t k = 0; (k * hop) + window <= x.size(); ++k) {
        auto first = x.begin() + static_cast<std::ptrdiff_t>(k * hop);
        // Each 128-sample window is fitted for hz; an amplitude of 0.05 or more counts as part of
        // a burst.
        const double e = ToneAmplitude(std::vector<float>(first, first + window), hz);
        if (e >= 0.05) {
            sum += e * e;
            // The burst time is the energy-weighted mean of window centres: equal windows centred
            // at 1000 and 1064 samples give 1032.
            weighted += e * e * (static_cast<double>(k * hop) + window / 2.0);
            quiet = 0;
        } else if (++quiet == gap && sum > 0) {
            times.push_back(weighted / sum / kTestRate);
            sum = weighted = 0;
        }
    }
    return times;
}

}  // namespace testsupport
