#pragma once
// From the magnitudes gathered from a song to the columns of its waveform
// picture: one vertical line per column, whose height blends the mean and the
// most frequent magnitude of the column's stretch, scaled to the song's peak.

#include <cstddef>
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
// the picture's edges.
struct ColumnLine {
    int x;
    int halfHeight;
    bool operator==(const ColumnLine&) const = default;
};

// The magnitudes (in reading order, evenly spread over the song) that column x
// of the 836 stands for: those whose place lies in the stretch of the song
// from x / 836 to (x + 1) / 836 of its length. A song of fewer magnitudes than
// columns gives each column the one magnitude nearest its middle. Half-open
// [first, end); empty only when there are no magnitudes.
struct ColumnWindow {
    std::size_t first;
    std::size_t end;
    bool operator==(const ColumnWindow&) const = default;
};
ColumnWindow columnWindow(std::size_t count, int x);

// The 836 column lines of the magnitudes with the loudest one, peak, one for
// every column from 0 to 835. Nothing when stillWanted turns false (asked
// before every column). Each column blends the mean and the most frequent
// magnitude of its window: h = int((2 mean + mode) / 3), halfHeight =
// int(ceil(h * 44 / peak)); a peak of 0 gives flat lines, and no magnitudes
// no lines at all.
std::optional<std::vector<ColumnLine>> waveColumns(const std::vector<std::int32_t>& magnitudes,
                                                   std::int32_t peak,
                                                   const std::function<bool()>& stillWanted);

// A column's half height for the blended level h: int(ceil(h * 44 / peak)),
// 0 for a peak of 0 (silence).
int columnHalfHeight(double h, std::int32_t peak);

// The finished waveform: ground, midline and the lines in the waveform colour.
platform::PicturePtr drawWavePicture(const std::vector<ColumnLine>& lines);

}  // namespace wave
