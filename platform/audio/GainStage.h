#pragma once
// Balance and volume, applied last. Volume 0..256 is a linear gain (256 is
// unity, 128 is -6 dB). Balance -128..127 turns the other side down linearly:
// -128 silences the right channel, 127 the left one, 0 leaves both. Gains
// glide with a 5 ms time constant, so changes make no clicks.

#include <cstddef>

namespace platform::audio {

class GainStage {
  public:
    // Takes these settings at once.
    void Reset(int volume, int balance);
    void SetTargets(int volume, int balance);
    // Planar in, interleaved stereo out.
    void Process(const float* left, const float* right, float* interleaved, std::size_t frames);

    static double LeftGain(int volume, int balance);
    static double RightGain(int volume, int balance);

  private:
    double left_ = 1, right_ = 1;
    double targetLeft_ = 1, targetRight_ = 1;
};

}  // namespace platform::audio
