#include "engine/WaveformColumns.h"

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

std::vector<ColumnLine> shortSongColumns(const std::vector<std::int32_t>& magnitudes,
                                         std::int32_t peak) {
    std::vector<ColumnLine> lines;
    const auto count = static_cast<long long>(magnitudes.size());
    for (long long i = 0; i < count; ++i) {
        const int first = static_cast<int>(i * kPictureWidth / count);
        const int end = static_cast<int>((i + 1) * kPictureWidth / count);
        const int hs = columnHalfHeight(magnitudes[i], peak);
        for (int x = first; x < end; ++x) lines.push_back({x, hs});
    }
    return lines;
}

}  // namespace

int columnHalfHeight(double h, std::int32_t peak) {
    if (peak <= 0) return 0;  // silence: a flat line
    return toInt(std::ceil(h * kPictureHeight / peak));
}

std::optional<std::vector<ColumnLine>> waveColumns(const std::vector<std::int32_t>& magnitudes,
                                                   std::int32_t peak,
                                                   const std::function<bool()>& stillWanted) {
    const long long count = static_cast<long long>(magnitudes.size());
    if (count <= kPictureWidth) {
        if (!stillWanted()) return std::nullopt;
        return shortSongColumns(magnitudes, peak);
    }
    const double spp = static_cast<double>(count - 1) / kPictureWidth;
    const int off = toInt(std::ceil(kPictureWidth / spp) - 1);

    std::vector<ColumnLine> lines;
    std::vector<std::int32_t> window;
    long long j = 1;
    for (int x = 1; j <= count; ++x) {
        if (!stillWanted()) return std::nullopt;
        window.clear();
        double sum = 0;
        for (long long k = 0; static_cast<double>(k) <= spp; ++k) {
            const long long index = j - 1 + k;
            const std::int32_t m = index < count ? magnitudes[index] : 0;
            window.push_back(m);
            sum += m;
        }
        const double mean = sum / spp;
        const std::int32_t mode = Trainer::getMode(window);
        const int h = toInt((2 * mean + mode) / 3);
        lines.push_back({x - off, columnHalfHeight(h, peak)});
        j = static_cast<long long>(static_cast<double>(j) + spp);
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
