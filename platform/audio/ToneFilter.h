#pragma once
// Bass and treble of a sound track: a low shelf with its midpoint at 100 Hz
// and a high shelf with its midpoint at 5 kHz (shelf slope 1, the audio EQ
// cookbook's shelving biquads). The setting maps linearly to the shelf gain:
// -255 gives -12 dB, 0 flat, 255 +12 dB. Changes glide (30 ms time constant),
// so turning a knob neither clicks nor zippers; while both settings are flat
// the filter passes the sound untouched.

#include <array>
#include <cstddef>

namespace platform::audio {

inline constexpr double kBassShelfHz = 100.0;
inline constexpr double kTrebleShelfHz = 5000.0;
inline constexpr double kToneRangeDb = 12.0;

// The shelf gain in dB for a bass or treble setting (-255 .. 255).
double ToneGainDb(int setting);

class ToneFilter {
  public:
    // Clears the filters and takes these settings at once.
    void Reset(int bass, int treble);
    void SetTargets(int bass, int treble);
    void Process(float* left, float* right, std::size_t frames);

  private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;
        float Run(float x) {
            double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return static_cast<float>(y);
        }
    };

    void Glide(std::size_t frames);
    void Design();
    void ClearState();
    bool Flat() const;

    double bassDb_ = 0, trebleDb_ = 0;
    double targetBassDb_ = 0, targetTrebleDb_ = 0;
    std::array<Biquad, 2> low_, high_;  // per channel
};

}  // namespace platform::audio
