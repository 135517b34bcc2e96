// The knob mappings in both directions, with the whole-part steps and the
// detents, and positions held to the travels whatever the stored value.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "playback/KnobMapping.h"

namespace {

using namespace knobs;

// One input and the output that a mapping must give for it.
struct Pair {
    std::int32_t in;
    std::int32_t out;
};

// One mapping and what it gives for each input.
struct Mapping {
    // Names the knob in failure messages.
    const char* knob;
    // Any of the mapping functions that take and return an int32.
    std::int32_t (*map)(std::int32_t);
    std::vector<Pair> pairs;
};

// Checks every pair of every mapping. A failure names the knob and the input.
void ExpectMappings(std::initializer_list<Mapping> mappings) {
    for (const Mapping& m : mappings)
        for (const Pair& p : m.pairs) EXPECT_EQ(m.map(p.in), p.out) << m.knob << " for " << p.in;
}

// The ends of the travels: volume 43 gives 256 and 257 to 259 give 0. Tone 115 and 116 both give
// 0, and 117 starts the negative side at -6. Pan 519 is the centre, 0.
TEST(KnobMapping, PositionToValue) {
    ExpectMappings({
        {.knob = "volume",
         .map = volumeAtTop,
         .pairs = {{43, 256}, {44, 253}, {151, 128}, {257, 0}, {258, 0}, {259, 0}}},
        {.knob = "tone",
         .map = toneAtTop,
         .pairs = {{43, 255},
                   {44, 249},
                   {100, 51},
                   {110, 20},
                   {114, 5},
                   {115, 0},
                   {116, 0},
                   {117, -6},
                   {150, -123},
                   {188, -255},
                   {189, -255}}},
        {.knob = "pan",
         .map = panAtLeft,
         .pairs =
             {{487, -128}, {488, -122}, {518, -5}, {519, 0}, {520, 3}, {551, 126}, {552, 127}}},
    });
}

// Values past the range, down to the int32 extremes, put the knob at an end: volume 1000 gives 43
// and -5 gives 259. Pan 1000 gives 552, one past the 551 that 127 gives. Tone values from -10 to
// 10 all sit at 115.
TEST(KnobMapping, ValueToPositionStaysOnTheTravel) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    ExpectMappings({
        {.knob = "volume",
         .map = topForVolume,
         .pairs = {{256, 43},
                   {253, 48},
                   {128, 151},
                   {100, 175},
                   {3, 257},
                   {0, 259},
                   {1000, 43},
                   {-5, 259},
                   {kMax, 43},
                   {kMin, 259}}},
        {.knob = "tone",
         .map = topForTone,
         .pairs = {{255, 43},
                   {249, 46},
                   {50, 103},
                   {10, 115},
                   {0, 115},
                   {-10, 115},
                   {-50, 131},
                   {-255, 189},
                   {1000, 43},
                   {-1000, 189},
                   {kMax, 43}}},
        {.knob = "pan",
         .map = leftForPan,
         .pairs = {{-128, 487},
                   {-100, 493},
                   {0, 519},
                   {64, 535},
                   {126, 551},
                   {127, 551},
                   {1000, 552},
                   {-1000, 487},
                   {kMin, 487},
                   {kMax, 552}}},
    });
}

// Round trips lose a step: tone 249 puts the knob at 46, which reads back as 239. Pan 127 gives
// 551, which reads 126.
TEST(KnobMapping, TheTwoMappingsAreNotInverses) {
    // Where a stored value puts the knob, and what is read there again.
    EXPECT_EQ(toneAtTop(topForTone(249)), 239);
    EXPECT_EQ(panAtLeft(leftForPan(127)), 126);
    // Volume 253 puts the knob at 48, which reads back as 248.
    EXPECT_EQ(volumeAtTop(topForVolume(253)), 248);
}

// Tone positions 111 to 119 snap to 115, and pan positions 515 to 523 snap to 519. The bounding
// positions 110, 120, 514 and 524 stay where they are.
TEST(KnobMapping, DetentsCatchOnlyInsideTheirZones) {
    ExpectMappings({
        {.knob = "tone",
         .map = toneDetent,
         .pairs = {{110, 110}, {111, 115}, {112, 115}, {119, 115}, {120, 120}}},
        {.knob = "pan",
         .map = panDetent,
         .pairs = {{514, 514}, {515, 519}, {520, 519}, {523, 519}, {524, 524}}},
    });
}

// dragTo adds the delta to the start and holds the result to the travel: 100-57 gives 43, 250+20
// is held at 259, and 520+100 is held at 552.
TEST(KnobMapping, ADragFollowsTheMouseAndStopsAtTheEnds) {
    EXPECT_EQ(dragTo(100, 10, kToneTravel), 110);
    EXPECT_EQ(dragTo(100, -57, kToneTravel), 43);
    EXPECT_EQ(dragTo(100, -500, kToneTravel), 43);
    EXPECT_EQ(dragTo(250, 20, kVolumeTravel), 259);
    EXPECT_EQ(dragTo(520, 100, kPanTravel), 552);
    // A knob put off its travel comes back with its first drag.
    EXPECT_EQ(dragTo(-170, 1, kToneTravel), 43);
}

}  // namespace
