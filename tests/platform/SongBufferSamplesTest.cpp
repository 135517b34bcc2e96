// The song buffer's samples: what the decoder hands over beyond full scale
// (a float file, a resampler's overshoot) is held at full scale, not wrapped
// round to the other sign.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/SongBuffer.h"

namespace {

TEST(SongBufferSamples, SamplesBeyondFullScaleSaturate) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kFull = 32767.0f / 32768.0f;  // the loudest 16-bit sample
    struct Case {
        float in;
        float out;
    };
    const std::vector<Case> cases = {
        {1.0f, kFull},
        {-1.0f, -kFull},
        {1.0001f, kFull},
        {-1.0001f, -kFull},
        {1.5f, kFull},
        {-1.5f, -kFull},
        {2.0f, kFull},
        {-2.0f, -kFull},
        {1e30f, kFull},
        {-1e30f, -kFull},
        {kInf, kFull},
        {-kInf, -kFull},
        {0.5f, 16384.0f / 32768},
        {-0.5f, -16384.0f / 32768},
        {0.0f, 0.0f},
        {std::nanf(""), 0.0f},
    };
    std::vector<float> interleaved;
    for (const Case& c : cases) interleaved.insert(interleaved.end(), {c.in, -c.in});
    platform::audio::SongBuffer song;
    const auto frames = static_cast<std::int64_t>(cases.size());
    ASSERT_TRUE(song.Append(interleaved.data(), frames));
    std::vector<float> left(cases.size()), right(cases.size());
    song.Read(0, frames, left.data(), right.data());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].in);
        EXPECT_EQ(left[i], cases[i].out);
        EXPECT_EQ(right[i], std::isnan(cases[i].in) ? 0.0f : -cases[i].out);
    }
}

}  // namespace
