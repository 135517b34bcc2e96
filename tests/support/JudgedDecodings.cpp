/*
 * Turns both decodings into 16-bit stored samples, then compares them window by window with
 * CompareDecodings, keeping the largest differences and counting the windows by likeness.
 */
#include "tests/support/JudgedDecodings.h"

#include <algorithm>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/SoundLikeness.h"

namespace testsupport {

JudgedDecodings JudgeDecodings(const float* a, const float* b, std::int64_t frames, int channels,
                               int rate, bool drawsNoise, std::int64_t from) {
    JudgedDecodings judged;
    // A negative frame count becomes zero, so nothing is judged.
    const auto values = static_cast<std::size_t>(std::max<std::int64_t>(frames, 0) * channels);
    const std::vector<std::int16_t> x = platform::StoredSamples(std::vector<float>(a, a + values));
    const std::vector<std::int16_t> y = platform::StoredSamples(std::vector<float>(b, b + values));
    // Example: 10000 frames from 0 give windows at 0, 4096 and 8192, the last one 1808 frames
    // long; a negative from starts at 0.
    for (std::int64_t at = std::max<std::int64_t>(from, 0); at < frames; at += kJudgedFrames) {
        const platform::SoundComparison c = platform::CompareDecodings(
            &x[at * channels], &y[at * channels], std::min(kJudgedFrames, frames - at), channels,
            rate, drawsNoise);
        // Maxima over all windows, not sums.
        judged.steps = std::max(judged.steps, c.steps);
        judged.lowSteps = std::max(judged.lowSteps, c.lowSteps);
        switch (c.likeness) {
            case platform::Likeness::Same:
                ++judged.same;
                break;
            case platform::Likeness::OtherDraw:
                ++judged.otherDraws;
                break;
            case platform::Likeness::Different:
                ++judged.different;
                break;
        }
    }
    return judged;
}

}  // namespace testsupport
