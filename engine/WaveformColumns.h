#pragma once
// From the magnitudes gathered from a song to the columns of its waveform
// picture: one vertical line per column, whose height blends the mean and the
// most frequent magnitude of the column's stretch, scaled to the song's peak.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui/Picture.h"

namespace Trainer {

// The most frequent value; among equal top counts the one that appeared first.
// 0 for an empty list.
std::int32_t getMode(const std::vector<std::int32_t>& values);

}  // namespace Trainer

namespace wave {

// One column line: from (x, 22 - halfHeight) to (x, 22 + halfHeight), cut at
// the picture's edges; x may lie outside the picture, which then shows nothing.
struct ColumnLine {
    int x;
    int halfHeight;
    bool operator==(const ColumnLine&) const = default;
};

// The column lines of the magnitudes (in reading order) with the loudest one,
// peak. Nothing when stillWanted turns false (asked before every column).
// With 837 or more magnitudes: step spp = (count - 1) / 836, columns
// x = 1, 2, ... shifted left by int(ceil(836 / spp) - 1), window start
// j = 1, int(j + spp), ... while j <= count; each window holds the int(spp) + 1
// magnitudes from j (zeros past the end), mean = sum / spp, mode of the window,
// h = int((2 mean + mode) / 3), halfHeight = int(ceil(h * 44 / peak)).
// Fewer magnitudes give each its own share of the 836 columns, one line per
// column; a peak of 0 gives flat lines.
std::optional<std::vector<ColumnLine>> waveColumns(const std::vector<std::int32_t>& magnitudes,
                                                   std::int32_t peak,
                                                   const std::function<bool()>& stillWanted);

// A column's half height for the blended level h: int(ceil(h * 44 / peak)),
// 0 for a peak of 0 (silence).
int columnHalfHeight(double h, std::int32_t peak);

// The finished waveform: ground, midline and the lines in the waveform colour.
platform::PicturePtr drawWavePicture(const std::vector<ColumnLine>& lines);

}  // namespace wave
