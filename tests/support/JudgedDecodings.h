#pragma once
// Two decodings of the same frames compared as sound (SoundLikeness), a
// window at a time, as the player's decoders compare where they meet: for
// tests of songs read from anywhere. Any thread.

#include <cstdint>

namespace testsupport {

// Frames a window holds.
inline constexpr std::int64_t kJudgedFrames = 4096;

struct JudgedDecodings {
    int steps = 0;     // the largest difference of any sample, in 16-bit steps
    int lowSteps = 0;  // the largest below the noise bands, in the windows judged so
    int same = 0;      // windows
    int otherDraws = 0;
    int different = 0;
};

// Frames [from, frames) of a and b (interleaved, channels to a frame, at
// rate) in windows of kJudgedFrames from `from` on, the last one shorter.
// drawsNoise: as the codec's (platform::DrawsNoise).
JudgedDecodings JudgeDecodings(const float* a, const float* b, std::int64_t frames, int channels,
                               int rate, bool drawsNoise, std::int64_t from = 0);

}  // namespace testsupport
