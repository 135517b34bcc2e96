#include "engine/WaveformColumns.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/WavePictures.h"

namespace Trainer {

std::int32_t getMode(const std::vector<std::int32_t>& values) {
    std::unordered_map<std::int32_t, std::int32_t> counts;
    counts.reserve(values.size());
    for (std::int32_t v : values) ++counts[v];
    // Walking the values in order meets the distinct values in the order of
    // their first appearance; only a strictly greater count takes over.
    std::int32_t best = 0;
    std::int32_t mode = 0;
    for (std::int32_t v : values) {
        if (counts[v] > best) {
            best = counts[v];
            mode = v;
        }
    }
    return mode;
}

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
    std::vector<std::int32_t> window;
    for (int x = 0; x < kPictureWidth; ++x) {
        if (!stillWanted()) return std::nullopt;
        const ColumnWindow w = columnWindow(magnitudes.size(), x);
        window.assign(magnitudes.begin() + static_cast<std::ptrdiff_t>(w.first),
                      magnitudes.begin() + static_cast<std::ptrdiff_t>(w.end));
        double sum = 0;
        for (std::int32_t m : window) sum += m;
        const double mean = sum / static_cast<double>(window.size());
        const std::int32_t mode = Trainer::getMode(window);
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
