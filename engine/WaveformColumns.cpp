#include "engine/WaveformColumns.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "engine/WavePictures.h"

namespace {

// The magnitudes of 16-bit sound lie in 0 .. 32768: those are counted in a
// table, any other values in a map.
constexpr std::int32_t kMostMagnitude = 32768;

// The mode of value after value; the table's room is made once for all the
// columns of a picture, and left all zero after each count.
class ModeCounter {
  public:
    std::int32_t Mode(std::span<const std::int32_t> values) {
        const bool magnitudes = std::all_of(values.begin(), values.end(), [](std::int32_t v) {
            return v >= 0 && v <= kMostMagnitude;
        });
        if (!magnitudes) return ModeByMap(values);
        if (table_.empty()) table_.assign(kMostMagnitude + 1, 0);
        for (std::int32_t v : values) ++table_[static_cast<std::size_t>(v)];
        const std::int32_t mode = FirstOfMost(
            values, [&](std::int32_t v) { return table_[static_cast<std::size_t>(v)]; });
        for (std::int32_t v : values) table_[static_cast<std::size_t>(v)] = 0;
        return mode;
    }

  private:
    static std::int32_t ModeByMap(std::span<const std::int32_t> values) {
        std::unordered_map<std::int32_t, std::int32_t> counts;
        counts.reserve(values.size());
        for (std::int32_t v : values) ++counts[v];
        return FirstOfMost(values, [&](std::int32_t v) { return counts[v]; });
    }
    // Walking the values in order meets the distinct values in the order of
    // their first appearance; only a strictly greater count takes over.
    template <class Count>
    static std::int32_t FirstOfMost(std::span<const std::int32_t> values, const Count& count) {
        std::int32_t best = 0;
        std::int32_t mode = 0;
        for (std::int32_t v : values) {
            if (count(v) > best) {
                best = count(v);
                mode = v;
            }
        }
        return mode;
    }

    std::vector<std::int32_t> table_;
};

}  // namespace

namespace Trainer {

std::int32_t getMode(const std::vector<std::int32_t>& values) { return ModeCounter().Mode(values); }

}  // namespace Trainer

namespace wave {

namespace {

// Double to whole number: towards zero, the same rule everywhere.
int toInt(double v) { return static_cast<int>(v); }

}  // namespace

ColumnWindow columnWindow(std::size_t count, int x) {
    const auto n = static_cast<unsigned long long>(count);
    const auto column = static_cast<unsigned long long>(x);
    constexpr auto width = static_cast<unsigned long long>(kPictureWidth);
    if (n == 0) return {0, 0};
    if (n < width) {
        // The magnitude nearest the column's middle, (x + 1/2) / 836 of the
        // song: round((2x + 1) n / (2 * 836)).
        const auto nearest = std::min(((2 * column + 1) * n + width) / (2 * width), n - 1);
        return {static_cast<std::size_t>(nearest), static_cast<std::size_t>(nearest + 1)};
    }
    // Magnitude i stands at i / n of the song: column x holds those with
    // x / 836 <= i / n < (x + 1) / 836, never none as n >= 836.
    const auto firstAt = [n](unsigned long long c) {
        return static_cast<std::size_t>((c * n + width - 1) / width);
    };
    return {firstAt(column), firstAt(column + 1)};
}

int columnHalfHeight(double h, std::int32_t peak) {
    if (peak <= 0) return 0;  // silence: a flat line
    return toInt(std::ceil(h * kPictureHeight / peak));
}

std::optional<std::vector<ColumnLine>> waveColumns(const std::vector<std::int32_t>& magnitudes,
                                                   std::int32_t peak,
                                                   const std::function<bool()>& stillWanted) {
    std::vector<ColumnLine> lines;
    if (magnitudes.empty()) return stillWanted() ? std::optional(lines) : std::nullopt;
    lines.reserve(kPictureWidth);
    ModeCounter counter;
    for (int x = 0; x < kPictureWidth; ++x) {
        if (!stillWanted()) return std::nullopt;
        const ColumnWindow w = columnWindow(magnitudes.size(), x);
        const std::span<const std::int32_t> window(magnitudes.data() + w.first, w.end - w.first);
        double sum = 0;
        for (std::int32_t m : window) sum += m;
        const double mean = sum / static_cast<double>(window.size());
        const std::int32_t mode = counter.Mode(window);
        const int h = toInt((2 * mean + mode) / 3);
        lines.push_back({x, columnHalfHeight(h, peak)});
    }
    return lines;
}

platform::PicturePtr drawWavePicture(const std::vector<ColumnLine>& lines) {
    platform::PicturePtr pic = makeGroundWithMidline(kWaveColor);
    for (const ColumnLine& line : lines) {
        drawColumnLine(*pic, line.x, kMidlineY - line.halfHeight, kMidlineY + line.halfHeight,
                       kWaveColor);
    }
    return pic;
}

}  // namespace wave
