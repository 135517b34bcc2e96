// The VU meters: levels from the meter values, scaled by the volume and the
// pan, the gradual fall, the pictures only where a light changes, and the
// reset.

#include <gtest/gtest.h>

#include <vector>

#include "engine/PlayerConstants.h"
#include "tests/playback/SongWindowFixture.h"

namespace {

class Meters : public SongWindowTest {
  protected:
    // Each test starts at full volume with the pan centred; the Trainer fields are static, so a
    // value one test sets would otherwise reach the next.
    void SetUp() override {
        SongWindowTest::SetUp();
        Trainer::intVolume = 256;
        Trainer::intPan = 0;
    }
    // The level each side shows, read from the light states.
    static int shown(const std::array<std::int32_t, 26>& states) {
        // Stays -1 when no light is yellow, which is the level a dark side stores.
        int level = -1;
        for (int i = 0; i < kVULightCount; ++i) {
            // State 2 is the yellow light at the level; the highest such index wins.
            if (states[i] == 2) level = i;
        }
        return level;
    }
};

TEST_F(Meters, FallFromFullToDarkInTenCalls) {
    Trainer::intLastLeft = Trainer::intLastRight = 25;
    std::vector<int> levels;
    for (int i = 0; i < 10; ++i) {
        // Zero input means dark, so each call is one fall step.
        window->updateVU(0, 0);
        levels.push_back(Trainer::intLastLeft);
        EXPECT_EQ(Trainer::intLastRight, Trainer::intLastLeft);
    }
    // The steps shrink from 6 to 1 near the bottom, and the last one goes from 1 straight to -1,
    // so 0 is never shown.
    EXPECT_EQ(levels, (std::vector<int>{19, 15, 11, 8, 6, 4, 3, 2, 1, -1}));
}

TEST_F(Meters, LevelsFromValuesVolumeAndPan) {
    struct Case {
        const char* name;
        int volume, pan, left, right, last;
        int wantLeft, wantRight;
    };
    // The columns are volume, pan, the two meter values, the starting level of both sides and the
    // expected levels. Inputs are held to range, so 99999 shows 25 and -50 shows dark, while 128
    // of 256 shows light 12. A positive pan lowers the left side and a negative one the right.
    // From 14, a drop to 12 shows at once; from 15, it falls only to 14.
    const Case cases[] = {
        {"FullScale", 256, 0, 256, 256, -1, 25, 25},
        {"FullScaleOfTheOldMeter", 256, 0, 255, 255, -1, 25, 25},
        {"AboveFullScale", 256, 0, 1000, 99999, -1, 25, 25},
        {"BelowSilence", 256, 0, -50, -1, -1, -1, -1},
        {"Silence", 256, 0, 0, 0, -1, -1, -1},
        {"HalfScaleAt50Percent", 256, 0, 128, 128, -1, 12, 12},
        {"FourPercentLightsOne", 256, 0, 11, 3, -1, 1, 0},
        {"VolumeZeroDarkens", 0, 0, 256, 256, -1, -1, -1},
        {"VolumeHalfHalves", 128, 0, 256, 256, -1, 12, 12},
        {"VolumeAboveRange", 5000, 0, 256, 256, -1, 25, 25},
        {"PanRightHalvesTheLeft", 256, 64, 256, 256, -1, 12, 25},
        {"PanLeftDimsTheRight", 256, -64, 256, 256, -1, 25, 12},
        {"FullLeftDarkensTheRight", 256, -128, 256, 256, -1, 25, -1},
        {"FullRightDarkensTheLeft", 256, 127, 256, 256, -1, -1, 25},
        {"PanBeyondTheRange", 256, -30000, 256, 256, -1, 25, -1},
        {"TwoBelowShownAtOnce", 256, 0, 128, 128, 14, 12, 12},
        {"ThreeBelowStartsAFall", 256, 0, 128, 128, 15, 14, 14},
        {"RiseShownAtOnce", 256, 0, 256, 256, 0, 25, 25},
    };
    for (const Case& c : cases) {
        Trainer::intVolume = c.volume;
        Trainer::intPan = c.pan;
        // Set for each row, so that a fall begun by an earlier row does not carry over.
        Trainer::intLastLeft = Trainer::intLastRight = c.last;
        window->updateVU(c.left, c.right);
        EXPECT_EQ(Trainer::intLastLeft, c.wantLeft) << c.name;
        EXPECT_EQ(Trainer::intLastRight, c.wantRight) << c.name;
        EXPECT_EQ(shown(Trainer::intVULeft), c.wantLeft) << c.name;
        EXPECT_EQ(shown(Trainer::intVURight), c.wantRight) << c.name;
    }
}

TEST_F(Meters, LightsAreGreenBelowYellowAtAndGreyAboveTheLevel) {
    window->updateVU(128, 0);  // level 12 on the left
    for (int i = 0; i < kVULightCount; ++i) {
        // Green (1) below the level, yellow (2) at it and grey (0) above it.
        const int want = i < 12 ? 1 : i == 12 ? 2 : 0;
        EXPECT_EQ(Trainer::intVULeft[i], want) << i;
        EXPECT_EQ(Trainer::intVURight[i], 0) << i;
    }
    // The lights share the colour pictures, so comparing backdrop pointers checks the colour.
    EXPECT_EQ(window->imgLeftVU(0)->Backdrop(), window->imgGreenLight->Backdrop());
    EXPECT_EQ(window->imgLeftVU(12)->Backdrop(), window->imgYellowLight->Backdrop());
}

TEST_F(Meters, OnlyChangedLightsGetAPicture) {
    // Never lit since the window opened: no picture of its own.
    window->updateVU(11, 0);  // level 1
    // Level 1 changes only lights 0 and 1. Light 2 and the right side kept their dark state, so no
    // picture was set and their backdrops stay null.
    EXPECT_NE(window->imgLeftVU(0)->Backdrop(), nullptr);
    EXPECT_EQ(window->imgLeftVU(2)->Backdrop(), nullptr);
    EXPECT_EQ(window->imgRightVU(0)->Backdrop(), nullptr);
}

TEST_F(Meters, ResetDarkensBothAndTheFallHasNothingToDo) {
    window->updateVU(256, 256);
    window->resetVU();
    EXPECT_EQ(Trainer::intLastLeft, -1);
    EXPECT_EQ(Trainer::intLastRight, -1);
    for (int i = 0; i < kVULightCount; ++i) {
        EXPECT_EQ(Trainer::intVULeft[i], 0);
        EXPECT_EQ(window->imgRightVU(i)->Backdrop(), window->imgGreyLight->Backdrop());
    }
    // At -1 the fall has nowhere lower to go, so both sides stay dark.
    window->updateVU(0, 0);
    EXPECT_EQ(Trainer::intLastLeft, -1);
    EXPECT_EQ(Trainer::intLastRight, -1);
}

}  // namespace
