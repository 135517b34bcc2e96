/*
 * Checks Trainer's shared static state: resetToProgramStart sets every checked field to zero,
 * empty or nil, and setStartValues fills in the start values but leaves the pan and the higher
 * buttons alone. The preference table is also checked for unique keys and a fixed order. These
 * tests write the same statics, so the first two each begin with one of the two resets.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Trainer.h"

namespace {

// The start values and a file come first, so the reset has nonzero values to clear and the zero
// checks mean something.
TEST(TrainerState, ProgramStartIsAllZeroEmptyAndNil) {
    Trainer::setStartValues();
    Trainer::fileTrack = platform::FolderItem("/tmp/x.mp3");
    Trainer::resetToProgramStart();
    EXPECT_EQ(Trainer::intVolume, 0);
    EXPECT_EQ(Trainer::intSpeed, 0.0);
    EXPECT_FALSE(Trainer::boolNewWave);
    EXPECT_TRUE(Trainer::strVersion.empty());
    EXPECT_TRUE(Trainer::fileTrack.isNil());
    EXPECT_EQ(Trainer::runningThread.load(), 0);
    // Entry 4 is 127 after setStartValues, so a zero here shows the list itself was reset.
    EXPECT_EQ(Trainer::intQualityList[4], 0);
}

TEST(TrainerState, OpeningGivesTheStartValues) {
    Trainer::resetToProgramStart();
    Trainer::intPan = 17;
    // Per the checks below, MarkOutMinusFrame lies past button 20 and PlayMarks within 0 to 20, so
    // one keeps its 1 and the other is cleared.
    Trainer::intButton[SkinButtonIndex::MarkOutMinusFrame] = 1;
    Trainer::intButton[SkinButtonIndex::PlayMarks] = 1;
    Trainer::setStartValues();

    EXPECT_EQ(Trainer::strVersion, "1.2");
    EXPECT_EQ(Trainer::intSpeed, 1.0);
    EXPECT_EQ(Trainer::intVolume, 128);
    EXPECT_EQ(Trainer::intQuality, 4);
    EXPECT_EQ(Trainer::intSaveEQ, 1);
    EXPECT_EQ(Trainer::intSaveVol, 1);
    EXPECT_EQ(Trainer::intUseWave, 1);
    EXPECT_EQ(Trainer::intPlaylist, 0);
    EXPECT_EQ(Trainer::intSliderPause, 500);
    EXPECT_EQ(Trainer::intSliderEnabled, 2);
    EXPECT_EQ(Trainer::intShowVU, 1);
    EXPECT_EQ(Trainer::intDirectEntry, 1);
    EXPECT_TRUE(Trainer::boolNewWave);
    EXPECT_FALSE(Trainer::allowExport);
    EXPECT_EQ(Trainer::intWaveTimeout, 60000);
    EXPECT_EQ(Trainer::intCurrentPlaylist, -1);
    EXPECT_EQ(Trainer::intVURes, 50);
    EXPECT_EQ(Trainer::intQualityList, (std::array<int32_t, 5>{0, 32, 64, 96, 127}));
    // Buttons 0 to 20 are cleared; the rest and the pan keep their values.
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::PlayMarks], 0);
    EXPECT_EQ(Trainer::intButton[SkinButtonIndex::MarkOutMinusFrame], 1);
    EXPECT_EQ(Trainer::intPan, 17);
}

TEST(TrainerState, PreferenceKeysAreUniqueAndInWritingOrder) {
    std::set<std::string> seen;
    for (const auto& s : Trainer::kPreferenceSettings)
        EXPECT_TRUE(seen.insert(s.key).second) << s.key;
    EXPECT_STREQ(Trainer::kPreferenceSettings.front().key, "Volume");
    EXPECT_STREQ(Trainer::kPreferenceSettings.back().key, "NewWaveTimeout");
    // Entries 14 and 4 are checked by position, so reordering the table breaks these checks.
    EXPECT_TRUE(std::holds_alternative<bool*>(Trainer::kPreferenceSettings[14].value));  // NewWave
    EXPECT_EQ(std::get<int32_t*>(Trainer::kPreferenceSettings[4].value), &Trainer::intVURes);
}

}  // namespace
