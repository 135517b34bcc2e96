// Reading a song's magnitudes span by span through its movie.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/WaveformReading.h"
#include "tests/support/FakeWaveMovie.h"

namespace {

using testsupport::FakeSound;
using testsupport::FakeWaveMovie;

wave::SongSound soundOf(FakeSound s, int rate) {
    const double duration = s.duration >= 0 ? s.duration : s.frames / s.rate;
    auto movie = std::make_shared<FakeWaveMovie>(platform::FolderItem("/no/such/song.mp3"), s);
    return {movie, movie->File(), duration, rate};
}

TEST(WaveformReading, EachMagnitudeIsTheLoudestOfItsBlockOf300Values) {
    // 10 s of 2-channel 16-bit sound at 44,100 Hz: 882,000 values (1,764,000
    // bytes) in 2,940 blocks of 300.
    std::vector<std::int16_t> span(882000, 0);
    for (std::size_t i = 0; i < span.size(); ++i) span[i] = static_cast<std::int16_t>(i % 7);
    span[300 * 17 + 299] = -32768;  // the last value of block 17: magnitude 32768
    span[300 * 5 + 151] = 1000;     // a second-channel value inside block 5
    span[300 * 9] = -2000;          // the first value of block 9
    std::vector<std::int32_t> magnitudes;
    std::int32_t peak = 0;
    wave::sampleSpan(span.data(), span.size(), magnitudes, peak);
    ASSERT_EQ(magnitudes.size(), 2940u);
    EXPECT_EQ(magnitudes[0], 6);
    EXPECT_EQ(magnitudes[5], 1000);
    EXPECT_EQ(magnitudes[8], 6) << "block 9's first value is not block 8's";
    EXPECT_EQ(magnitudes[9], 2000);
    EXPECT_EQ(magnitudes[17], 32768);
    EXPECT_EQ(magnitudes[18], 6);
    EXPECT_EQ(magnitudes[2939], 6);
    EXPECT_EQ(peak, 32768);

    // A last block shorter than 300 values stands for what it holds.
    magnitudes.clear();
    peak = 0;
    const std::vector<std::int16_t> odd = {1, -5, 3};
    std::vector<std::int16_t> shortSpan(300, 2);
    shortSpan.insert(shortSpan.end(), odd.begin(), odd.end());
    wave::sampleSpan(shortSpan.data(), shortSpan.size(), magnitudes, peak);
    EXPECT_EQ(magnitudes, (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(peak, 5);
}

// The decoders hand a span on in pieces of whatever length they decode; a
// block of 300 values may lie across pieces. Taken piece by piece, a span
// gives exactly what it gives whole.
TEST(WaveformReading, ASpanInPiecesGivesWhatItGivesWhole) {
    std::vector<std::int16_t> span(12345);
    std::uint32_t seed = 7;
    for (auto& v : span) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<std::int16_t>(seed >> 16);
    }
    span[299] = -32768;   // the last value of block 0, in the middle of a piece of 149
    span[12344] = 32767;  // the last, shorter block
    std::vector<std::int32_t> whole;
    std::int32_t wholePeak = 0;
    wave::sampleSpan(span.data(), span.size(), whole, wholePeak);
    ASSERT_EQ(whole.size(), 42u);
    ASSERT_EQ(wholePeak, 32768);

    for (std::size_t piece : {1u, 2u, 149u, 150u, 299u, 300u, 301u, 2304u, 12345u}) {
        std::vector<std::int32_t> pieces;
        std::int32_t peak = 0;
        wave::SpanSampler sampler;
        for (std::size_t at = 0; at < span.size(); at += piece) {
            sampler.Add(span.data() + at, std::min(piece, span.size() - at), pieces, peak);
        }
        sampler.Finish(pieces, peak);
        EXPECT_EQ(pieces, whole) << "pieces of " << piece;
        EXPECT_EQ(peak, wholePeak) << "pieces of " << piece;
    }
}

TEST(WaveformReading, CountRestartsInEverySpan) {
    // At 32,000 Hz a span holds 640,000 values, not a multiple of 300: each
    // span gives 2,134 magnitudes (the last of a block of 100 values) where
    // one long reading would give 2,133.33.
    FakeSound s;
    s.rate = 32000;
    s.frames = 30 * 32000;
    s.sample = [](std::int64_t f) { return static_cast<std::int16_t>(f % 30000); };
    auto result = wave::readMagnitudes(soundOf(s, 32000), testsupport::AlwaysWanted);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->values.size(), 3u * 2134u);
    // The first span's last block holds its frames 319,950 to 319,999; the
    // second span's first block its frames 0 to 149 (frames 320,000 to 320,149).
    EXPECT_EQ(result->values[2133], 319999 % 30000);
    EXPECT_EQ(result->values[2134], 320149 % 30000);
    EXPECT_TRUE(result->complete);
}

TEST(WaveformReading, HowTheReadingEnds) {
    struct Case {
        const char* what;
        std::int64_t frames;
        double duration;
        double unreadableFrom;
        std::size_t magnitudes;
        bool complete;
    } cases[] = {
        {"whole song", 25 * 44100, -1, -1, 2940 * 2 + 1470, true},
        {"duration estimated too long by 4 s: empty last span", 25 * 44100, 29, -1, 7350, true},
        {"duration estimated too long by 15 s", 25 * 44100, 40, -1, 7350, false},
        {"unreadable from 10 s of 25", 25 * 44100, -1, 10, 2940, false},
        {"unreadable from the start", 25 * 44100, -1, 0, 0, false},
        {"duration shorter than the sound", 25 * 44100, 12, -1, 2940 * 2, true},
        {"no sound at all", 0, 5, -1, 0, true},
    };
    for (const Case& c : cases) {
        FakeSound s;
        s.frames = c.frames;
        s.duration = c.duration;
        s.unreadableFrom = c.unreadableFrom;
        s.sample = [](std::int64_t) { return std::int16_t{100}; };
        auto result = wave::readMagnitudes(soundOf(s, 44100), testsupport::AlwaysWanted);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->values.size(), c.magnitudes) << c.what;
        EXPECT_EQ(result->complete, c.complete) << c.what;
    }
}

TEST(WaveformReading, GivesUpWhenNoLongerWanted) {
    FakeSound s;
    s.frames = 60 * 44100;
    auto sound = soundOf(s, 44100);
    int asked = 0;
    EXPECT_FALSE(wave::readMagnitudes(sound, [&] { return ++asked <= 2; }));
    EXPECT_EQ(static_cast<FakeWaveMovie&>(*sound.movie).spansRead(), 2);
}

TEST(WaveformReading, NoRateReadsNothing) {
    FakeSound s;
    s.frames = 44100;
    auto result = wave::readMagnitudesInParallel(soundOf(s, 0), 4, testsupport::AlwaysWanted);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->values.empty());
}

}  // namespace
