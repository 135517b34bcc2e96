#pragma once
// Test signals (interleaved stereo at 44.1 kHz) and the measurements the
// sound tests make on what the player renders.

#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

inline constexpr int kTestRate = 44100;

using Stereo = std::vector<float>;  // interleaved left, right

// A sine on both channels.
Stereo Tone(double hz, double seconds, double amplitude = 0.5);
// The sum of two sines of equal amplitude on both channels.
Stereo TwoTones(double hz1, double hz2, double seconds, double amplitude = 0.25);
// A sine whose frequency moves linearly from hz0 to hz1.
Stereo Chirp(double hz0, double hz1, double seconds, double amplitude = 0.5);
// Any signal: value(t) in seconds on both channels.
Stereo Generate(double seconds, const std::function<double(double)>& value);
Stereo Concat(const Stereo& a, const Stereo& b);

std::size_t Frames(const Stereo& s);
// One channel (0 left, 1 right) of frames [first, first + count).
std::vector<float> Channel(const Stereo& s, int channel, std::size_t first = 0,
                           std::size_t count = static_cast<std::size_t>(-1));

double Rms(const std::vector<float>& x);
double Peak(const std::vector<float>& x);
// Amplitude of the component at hz (least-squares fit of a sine and cosine).
double ToneAmplitude(const std::vector<float>& x, double hz);
// The frequency of a clean tone from its zero crossings; 0 when there are
// too few.
double ZeroCrossingFrequency(const std::vector<float>& x);
double ToDb(double ratio);
// x with everything below hz taken out: an 8th-order Butterworth high-pass
// (48 dB an octave), run from x's first value.
std::vector<float> HighPassed(const std::vector<float>& x, double hz);
// The loudest stretch of x as RMS over `window` values, in windows a quarter
// of that apart; the first value of the loudest window in *at.
double LoudestWindowRms(const std::vector<float>& x, std::size_t window, std::size_t* at = nullptr);
// The same for the quietest stretch.
double QuietestWindowRms(const std::vector<float>& x, std::size_t window,
                         std::size_t* at = nullptr);
// Seconds at which a burst of a tone at hz is heard in the left channel: the
// energy centres of the stretches where it sounds (a stretched burst may dip
// on the way; 30 ms of quiet part two bursts).
std::vector<double> BurstTimes(const Stereo& out, double hz);

}  // namespace testsupport
