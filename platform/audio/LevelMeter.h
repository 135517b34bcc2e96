#pragma once
// The level a sound track's meter shows: the peak of each channel, rising at
// once and falling with a 150 ms time constant, on the scale 0..256 where 256
// is full level (and anything louder).

#include <cstddef>

namespace platform::audio {

class LevelMeter {
  public:
    void Reset();
    void Measure(const float* left, const float* right, std::size_t frames);
    int Left() const { return ToScale(left_); }
    int Right() const { return ToScale(right_); }

  private:
    static int ToScale(double peak);
    double left_ = 0, right_ = 0;
};

}  // namespace platform::audio
