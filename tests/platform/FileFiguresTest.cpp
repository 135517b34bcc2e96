// The arithmetic on figures read from song files: header offsets and
// durations, and FFmpeg's packet times. A damaged file may hold any 64-bit
// value in any of them, so every sum, difference and change of time base is
// pinned here at both ends of the range and one past each: a checked result
// that does not fit is nothing, never a wrapped value, and a saturating one
// is held at the end it passed, never at the other end (nor at INT64_MIN,
// av_rescale_q's mark of a result that does not fit, when it passed the top).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/media/FileFigures.h"

namespace {

using platform::ffmpeg::CheckedDifference;
using platform::ffmpeg::CheckedSum;
using platform::ffmpeg::SaturatingDifference;
using platform::ffmpeg::SaturatingRescale;
using platform::ffmpeg::SaturatingSum;

template <typename T>
struct FigureSumCase {
    const char* what;
    T a;
    T b;
    std::optional<T> sum;         // a + b, when it fits
    T heldSum;                    // a + b held within T
    std::optional<T> difference;  // a - b, when it fits
    T heldDifference;             // a - b held within T
};

template <typename T>
void ExpectFigureSums(const FigureSumCase<T>& c) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckedSum(c.a, c.b), c.sum);
    EXPECT_EQ(SaturatingSum(c.a, c.b), c.heldSum);
    EXPECT_EQ(CheckedDifference(c.a, c.b), c.difference);
    EXPECT_EQ(SaturatingDifference(c.a, c.b), c.heldDifference);
}

TEST(FileFigures, SumsThatDoNotFitAreRefusedOrHeldAtTheEndTheyPassed) {
    using L = std::numeric_limits<std::int64_t>;
    constexpr std::int64_t kMax = L::max();
    constexpr std::int64_t kMin = L::min();
    constexpr std::nullopt_t kNone = std::nullopt;
    const FigureSumCase<std::int64_t> cases[] = {
        {"ordinary", 5, -3, 2, 2, 8, 8},
        {"sum reaches the top", kMax - 1, 1, kMax, kMax, kMax - 2, kMax - 2},
        {"sum one past the top", kMax, 1, kNone, kMax, kMax - 1, kMax - 1},
        {"sum reaches the bottom", kMin + 1, -1, kMin, kMin, kMin + 2, kMin + 2},
        {"sum one past the bottom", kMin, -1, kNone, kMin, kMin + 1, kMin + 1},
        {"difference reaches the bottom", -1, kMax, kMax - 1, kMax - 1, kMin, kMin},
        {"difference one past the top", kMax, -1, kMax - 1, kMax - 1, kNone, kMax},
        {"difference one past the bottom", kMin, 1, kMin + 1, kMin + 1, kNone, kMin},
        {"nothing less the bottom", 0, kMin, kMin, kMin, kNone, kMax},
        {"both at the top", kMax, kMax, kNone, kMax, 0, 0},
        {"both at the bottom", kMin, kMin, kNone, kMin, 0, 0},
    };
    for (const auto& c : cases) ExpectFigureSums(c);

    // Sizes and counts in other types follow the same rules within their own
    // range: an unsigned figure stops at nothing.
    constexpr auto kUMax = std::numeric_limits<std::uint64_t>::max();
    ExpectFigureSums<std::uint64_t>(
        {"unsigned one past the top", kUMax, 1, std::nullopt, kUMax, kUMax - 1, kUMax - 1});
    ExpectFigureSums<std::uint64_t>({"unsigned below nothing", 0, 1, 1, 1, std::nullopt, 0});
    constexpr auto kIntMax = std::numeric_limits<std::int32_t>::max();
    ExpectFigureSums<std::int32_t>(
        {"32-bit one past the top", kIntMax, 1, std::nullopt, kIntMax, kIntMax - 1, kIntMax - 1});
}

TEST(FileFigures, RescalingRoundsToTheNearestAndHoldsTheEndItPassed) {
    using L = std::numeric_limits<std::int64_t>;
    constexpr std::int64_t kMax = L::max();
    constexpr std::int64_t kMin = L::min();
    constexpr std::int64_t kHalf = std::int64_t{1} << 62;  // doubled, one past the top
    const AVRational sample{1, 44100};
    const AVRational millisecond{1, 1000};
    const AVRational second{1, 1};
    const AVRational half{1, 2};
    struct Case {
        const char* what;
        std::int64_t value;
        AVRational from;
        AVRational to;
        std::int64_t expected;
    } cases[] = {
        {"one second of samples", 44100, sample, millisecond, 1000},
        {"rounds down below the half", 66, sample, millisecond, 1},
        {"rounds up past the half", 67, sample, millisecond, 2},
        {"a half rounds away from nothing", 1, half, second, 1},
        {"a negative half too", -1, half, second, -1},
        {"a negative time", -44100, sample, millisecond, -1000},
        {"a huge value that shrinks", kMax - 1, millisecond, second, 9223372036854776},
        {"doubled to just below the top", kHalf - 1, second, half, kMax - 1},
        {"doubled to one past the top", kHalf, second, half, kMax},
        {"doubled to the bottom exactly", -kHalf, second, half, kMin},
        {"doubled to one past the bottom", -kHalf - 1, second, half, kMin},
        {"seconds far past the top", kMax / 2, second, millisecond, kMax},
        {"seconds far past the bottom", -(kMax / 2), second, millisecond, kMin},
        {"the top stays", kMax, second, millisecond, kMax},
        {"the bottom stays", kMin, second, millisecond, kMin},
        {"the top stays when shrunk", kMax, millisecond, second, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingRescale(c.value, c.from, c.to), c.expected) << c.what;
    }
}

}  // namespace
