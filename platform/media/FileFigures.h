#pragma once
// Arithmetic on the figures a song file gives: the offsets and durations in
// its header, and the times FFmpeg gives its packets and frames. A damaged
// file may hold any 64-bit value in any of them (a fragment's decode time
// near 2^63, an offset that FFmpeg's own sums wrapped), so that the exact
// sum, difference or change of time base need not fit. Every reader of this
// layer makes them here: a result that does not fit is either refused
// (nothing) or held at the end of the range it passed, whichever keeps the
// readers agreeing on the song. Private to platform/media; pure functions,
// any thread.

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

namespace platform::ffmpeg {

// a + b and a - b; nothing when the result does not fit T.
template <std::integral T>
std::optional<T> CheckedSum(T a, T b) {
    T result{};
    if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
    return result;
}

template <std::integral T>
std::optional<T> CheckedDifference(T a, T b) {
    T result{};
    if (__builtin_sub_overflow(a, b, &result)) return std::nullopt;
    return result;
}

// The same held within T: a result past either end is that end.
template <std::integral T>
T SaturatingSum(T a, T b) {
    if (const auto sum = CheckedSum(a, b)) return *sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
T SaturatingDifference(T a, T b) {
    if (const auto difference = CheckedDifference(a, b)) return *difference;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// value, counted in units of from, in units of to, rounded to the nearest
// (as av_rescale_q); held within the range where av_rescale_q would give
// INT64_MIN, its mark of a result that does not fit. The ends themselves
// stay ends.
inline std::int64_t SaturatingRescale(std::int64_t value, AVRational from, AVRational to) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t result = av_rescale_q_rnd(
        value, from, to, static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    if (result != kMin || value == kMin) return result;
    return value < 0 ? kMin : std::numeric_limits<std::int64_t>::max();
}

}  // namespace platform::ffmpeg
