// The most frequent magnitude and the column rule of the waveform picture.

#include <gtest/gtest.h>

#include <numeric>

#include "engine/WavePictures.h"
#include "engine/WaveformColumns.h"

namespace {

using wave::ColumnLine;

const auto always = [] { return true; };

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

// 83,601 magnitudes: spp = 100 and off = 8, so 837 columns land at -7 .. 829.
TEST(WaveformColumns, WorkedExampleOf83601Magnitudes) {
    std::vector<std::int32_t> m(83601, 1000);
    // The first window (positions 0 .. 100): total 150,000, mode 600.
    std::fill(m.begin(), m.begin() + 60, 600);
    std::iota(m.begin() + 60, m.begin() + 100, 2800);  // 40 distinct values, 112,780
    m[100] = 1220;
    ASSERT_EQ(std::accumulate(m.begin(), m.begin() + 101, 0LL), 150000);
    m.back() = 26400;  // the peak, alone in the last window

    auto lines = wave::waveColumns(m, 26400, always);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 837u);
    EXPECT_EQ(lines->front(), (ColumnLine{-7, 2}));  // h = 1200
    EXPECT_EQ(lines->back().x, 829);
    for (std::size_t i = 0; i < lines->size(); ++i) EXPECT_EQ((*lines)[i].x, -7 + int(i));
    // The last window: the peak and 100 zeros; mean 264, mode 0: h = 176,
    // ceil(176 * 44 / 26400) = 1. Every other window: mean 1010, mode 1000:
    // h = 1006, ceil(1006 * 44 / 26400) = 2.
    EXPECT_EQ(lines->back().halfHeight, 1);
    EXPECT_EQ((*lines)[400].halfHeight, 2);

    // Drawn: the first seven columns fall outside; 830 .. 835 show ground and midline.
    auto pic = wave::drawWavePicture(*lines);
    for (int x = 830; x < 836; ++x) {
        for (int y = 0; y < 44; ++y) {
            EXPECT_EQ(pic->PixelAt(x, y), y == 22 ? wave::kWaveColor : wave::kGroundColor);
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

// Songs too short to fill the columns, and silence, must end with a picture.
TEST(WaveformColumns, ShortAndSilentSongsFinish) {
    struct Case {
        std::size_t count;
        std::int32_t value;
    } cases[] = {{1, 100}, {2, 100}, {500, 100}, {836, 100}, {837, 100}, {5000, 0}, {1, 0}};
    for (const Case& c : cases) {
        std::vector<std::int32_t> m(c.count, c.value);
        auto lines = wave::waveColumns(m, c.value, always);
        ASSERT_TRUE(lines) << c.count;
        ASSERT_FALSE(lines->empty()) << c.count;
        int covered = 0;
        for (const ColumnLine& l : *lines) {
            if (l.x >= 0 && l.x < 836) ++covered;
            if (c.value == 0) {
                EXPECT_EQ(l.halfHeight, 0) << c.count;
            } else if (c.count <= 836) {
                EXPECT_EQ(l.halfHeight, 44) << c.count;  // each magnitude its own columns
            }
        }
        if (c.count <= 836) {
            EXPECT_EQ(covered, 836) << "short songs spread over the width";
        }
    }
}

TEST(WaveformColumns, GivesUpWhenNoLongerWanted) {
    std::vector<std::int32_t> m(100000, 5);
    int asked = 0;
    auto lines = wave::waveColumns(m, 5, [&] { return ++asked < 10; });
    EXPECT_FALSE(lines);
    EXPECT_EQ(asked, 10);
}

}  // namespace
