// The most frequent magnitude and the column rule of the waveform picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/WavePictures.h"
#include "engine/WaveformColumns.h"
#include "tests/support/FakeWaveMovie.h"

namespace {

using wave::ColumnLine;

TEST(WaveformMode, MostFrequentValueFirstAmongEqualCounts) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t mode;
    } cases[] = {
        {{5, 7, 5, 7}, 5},  // a tie: the value that appeared first
        {{7, 5, 5, 7}, 7},
        {{0, 0, 0, 5, 5}, 0},  // zeros count like any value
        {{}, 0},               // empty
        {{3}, 3},
        {{1, 2, 2, 3, 3, 3}, 3},  // a later value with a strictly greater count
        {{32768, 1, 32768}, 32768},
        {{-3, 40000, 40000, -3, 7}, -3},  // beyond the magnitudes of 16-bit sound
        {{7, 40000, 40000, -3}, 40000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trainer::getMode(c.values), c.mode) << ::testing::PrintToString(c.values);
    }
}

TEST(WaveformColumns, HalfHeightScalesToThePeak) {
    struct Case {
        double h;
        std::int32_t peak;
        int halfHeight;
    } cases[] = {
        {1200, 26400, 2},                  // 2.0 exactly: no rounding up past it
        {10000, 20000, 22},                // half the peak fills the picture
        {15000, 20000, 33},                // louder: cut at the edges when drawn
        {1, 32768, 1},                     // anything above 0 shows
        {0, 32768, 0},      {5000, 0, 0},  // silence has no scale: a flat line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wave::columnHalfHeight(c.h, c.peak), c.halfHeight) << c.h << " / " << c.peak;
    }
}

// 83,600 magnitudes: column x holds the 100 from 100 x.
TEST(WaveformColumns, WorkedExampleOf83600Magnitudes) {
    std::vector<std::int32_t> m(83600, 1000);
    // The first column: total 150,000 (mean 1,500), mode 600.
    std::fill(m.begin(), m.begin() + 60, 600);
    std::iota(m.begin() + 60, m.begin() + 99, 2800);  // 39 distinct values, 109,941
    m[99] = 4059;
    ASSERT_EQ(std::accumulate(m.begin(), m.begin() + 100, 0LL), 150000);
    m[83500] = 26400;  // the peak, alone in the last column
    std::fill(m.begin() + 83501, m.end(), 0);

    auto lines = wave::waveColumns(m, 26400, testsupport::AlwaysWanted);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 836u);
    for (std::size_t i = 0; i < lines->size(); ++i) EXPECT_EQ((*lines)[i].x, int(i));
    EXPECT_EQ(lines->front(), (ColumnLine{0, 2}));  // h = 1200, ceil(1200 * 44 / 26400) = 2
    // The peak and 99 zeros: mean 264, mode 0: h = 176, ceil(176 * 44 / 26400) = 1.
    EXPECT_EQ(lines->back(), (ColumnLine{835, 1}));
    // Every other column: mean and mode 1000: ceil(1000 * 44 / 26400) = 2.
    EXPECT_EQ((*lines)[400], (ColumnLine{400, 2}));
    EXPECT_EQ((*lines)[834], (ColumnLine{834, 2}));
}

// Column x stands for the stretch x / 836 .. (x + 1) / 836 of the song, for
// any number of magnitudes: the windows follow one another from the first
// magnitude to the last, none is left out, and none is much wider than
// another.
TEST(WaveformColumns, WindowsCoverTheSongFromFirstToLastMagnitude) {
    for (std::size_t count : {836u, 837u, 1000u, 1671u, 5880u, 83601u, 2116800u}) {
        SCOPED_TRACE(count);
        std::size_t next = 0, smallest = count, largest = 0;
        for (int x = 0; x < 836; ++x) {
            const wave::ColumnWindow w = wave::columnWindow(count, x);
            ASSERT_EQ(w.first, next) << x;
            ASSERT_GT(w.end, w.first) << x;
            // Its first magnitude lies in the column's stretch.
            EXPECT_LE(double(x) / 836, double(w.first) / double(count)) << x;
            EXPECT_LT(double(w.first) / double(count), double(x + 1) / 836) << x;
            smallest = std::min(smallest, w.end - w.first);
            largest = std::max(largest, w.end - w.first);
            next = w.end;
        }
        EXPECT_EQ(next, count);
        EXPECT_LE(largest - smallest, 1u);
    }
}

// Fewer magnitudes than columns: each column shows the magnitude nearest its
// middle, so every magnitude gets the columns around its own place and the
// last one reaches the right edge.
TEST(WaveformColumns, ShortSongsRepeatTheNearestMagnitude) {
    for (std::size_t count : {1u, 2u, 3u, 294u, 500u, 835u}) {
        SCOPED_TRACE(count);
        std::vector<int> firstColumn(count, -1), lastColumn(count, -1);
        for (int x = 0; x < 836; ++x) {
            const wave::ColumnWindow w = wave::columnWindow(count, x);
            ASSERT_EQ(w.end, w.first + 1) << x;
            ASSERT_LT(w.first, count) << x;
            if (firstColumn[w.first] < 0) firstColumn[w.first] = x;
            lastColumn[w.first] = x;
        }
        EXPECT_EQ(firstColumn.front(), 0);
        EXPECT_EQ(lastColumn.back(), 835);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_GE(firstColumn[i], 0) << "magnitude " << i << " shown nowhere";
            // The columns of magnitude i lie around 836 * i / count.
            const double place = 836.0 * double(i) / double(count);
            EXPECT_LE(firstColumn[i], place + 1) << i;
            EXPECT_GE(lastColumn[i] + 1, place) << i;
            if (i > 0) {
                EXPECT_EQ(firstColumn[i], lastColumn[i - 1] + 1) << i;
            }
        }
    }
}

TEST(WaveformColumns, LinesAreCutAtThePictureEdges) {
    auto pic = wave::drawWavePicture({{3, 2}, {5, 33}, {7, 0}, {-1, 40}, {836, 40}});
    auto column = [&](int x) {
        std::string s;
        for (int y = 0; y < 44; ++y) s += pic->PixelAt(x, y) == wave::kWaveColor ? '#' : '.';
        return s;
    };
    EXPECT_EQ(column(3), std::string(20, '.') + "#####" + std::string(19, '.'));  // y 20 .. 24
    EXPECT_EQ(column(5), std::string(44, '#'));
    EXPECT_EQ(column(7), std::string(22, '.') + "#" + std::string(21, '.'));  // the midline only
    EXPECT_EQ(column(0), column(7));
    EXPECT_EQ(column(835), column(7));
}

// Every song fills the width with one line a column; silence is flat.
TEST(WaveformColumns, ShortAndSilentSongsFinish) {
    struct Case {
        std::size_t count;
        std::int32_t value;
    } cases[] = {{1, 100}, {2, 100}, {500, 100}, {836, 100}, {837, 100}, {5000, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::int32_t> m(c.count, c.value);
        auto lines = wave::waveColumns(m, c.value, testsupport::AlwaysWanted);
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), 836u);
        for (int x = 0; x < 836; ++x) {
            EXPECT_EQ((*lines)[x], (ColumnLine{x, c.value == 0 ? 0 : 44})) << x;
        }
    }
    auto none = wave::waveColumns({}, 0, testsupport::AlwaysWanted);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(WaveformColumns, GivesUpWhenNoLongerWanted) {
    std::vector<std::int32_t> m(100000, 5);
    int asked = 0;
    auto lines = wave::waveColumns(m, 5, [&] { return ++asked < 10; });
    EXPECT_FALSE(lines);
    EXPECT_EQ(asked, 10);
}

}  // namespace
