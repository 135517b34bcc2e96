// Tempo steps and their limits, direct tempo values, pitch steps and direct
// semitone and cent values (the other part read from the labels with its
// sign), the labels, and the values handed to the player.

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "tests/playback/SongWindowFixture.h"

namespace {

// Each test starts from a one-second tone loaded by the fixture, so the player has a song to take
// the rates and pitches.
class TempoAndPitch : public SongWindowTest {
  protected:
    void SetUp() override {
        SongWindowTest::SetUp();
        loadSong(1.0);
    }
};

TEST_F(TempoAndPitch, TempoStepsKeepTheirNoiseAndReachTheLimits) {
    struct Case {
        double start;
        int steps;  // negative: down
        double stored;
        const char* label;
    };
    // Steps of 0.05 build up binary rounding noise, and the stored values keep it. From 1.0, two
    // steps down give 0.8999999999999999 and sixteen give 0.19999999999999968, while the labels
    // round to whole percents. The seventeenth step lands on 0.2 exactly and further steps stay
    // there. Upward, twenty steps give 2.000000000000001 and the twenty-first gives 2.0.
    const Case cases[] = {
        {.start = 1.0, .steps = -1, .stored = 0.95, .label = "95%"},
        {.start = 1.0, .steps = -2, .stored = 0.8999999999999999, .label = "90%"},
        {.start = 1.0, .steps = -16, .stored = 0.19999999999999968, .label = "20%"},
        {.start = 1.0, .steps = -17, .stored = 0.2, .label = "20%"},
        {.start = 1.0, .steps = -30, .stored = 0.2, .label = "20%"},
        {.start = 1.0, .steps = 3, .stored = 1.1500000000000001, .label = "115%"},
        {.start = 1.0, .steps = 20, .stored = 2.000000000000001, .label = "200%"},
        {.start = 1.0, .steps = 21, .stored = 2.0, .label = "200%"},
        {.start = 1.0, .steps = 30, .stored = 2.0, .label = "200%"},
        {.start = 0.37, .steps = 1, .stored = 0.42, .label = "42%"},
        {.start = 0.37, .steps = -3, .stored = 0.22000000000000003, .label = "22%"},
        {.start = 0.37, .steps = -4, .stored = 0.2, .label = "20%"},
        {.start = 1.97, .steps = 1, .stored = 2.0, .label = "200%"},
        // From files: outside the range, a step lands on the limit it passed.
        {.start = 5.0, .steps = -1, .stored = 2.0, .label = "200%"},
        {.start = 0.01, .steps = 1, .stored = 0.2, .label = "20%"},
    };
    for (const Case& c : cases) {
        Trainer::intSpeed = c.start;
        // Only one of these two loops runs: positive step counts go up, negative ones go down.
        for (int i = 0; i < c.steps; ++i) window->doPlusSpeed();
        for (int i = 0; i > c.steps; --i) window->doMinusSpeed();
        EXPECT_EQ(Trainer::intSpeed, c.stored) << c.start << " " << c.steps;
        EXPECT_EQ(window->labTempo->Text(), c.label) << c.start << " " << c.steps;
        EXPECT_NEAR(player().Rate(), c.stored, 1e-9) << "handed to the player at once";
    }
    EXPECT_FALSE(player().IsPlaying()) << "a step starts nothing";
}

TEST_F(TempoAndPitch, TheTempoLabelIgnoresTheLocale) {
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Uses a locale with a comma decimal separator if the system has one. Otherwise it uses
    // C.UTF-8, where the check still runs but with a dot.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C.UTF-8");
    window->setSpeed(37);
    // Overrides the value setSpeed stored, so the label must show a fraction of a percent: 0.375
    // gives 37.5%.
    Trainer::intSpeed = 0.375;
    window->updateScreen();
    EXPECT_EQ(window->labTempo->Text(), "37.5%");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(TempoAndPitch, StepsWhileReversedGiveTheNegativeRate) {
    Trainer::intReverse = 1;
    window->doMinusSpeed();
    // While reversed, a step down from 1.0 stores 0.95 and hands the player its negative.
    EXPECT_EQ(player().Rate(), -0.95);
    // setSpeed takes a percent: 150 stores 1.5, and the player gets -1.5.
    window->setSpeed(150);
    EXPECT_EQ(Trainer::intSpeed, 1.5);
    EXPECT_EQ(player().Rate(), -1.5);
    window->resetSpeed();
    EXPECT_EQ(player().Rate(), -1.0);
    EXPECT_EQ(window->labTempo->Text(), "100%");
}

TEST_F(TempoAndPitch, PitchLabelsCarryTheSignOfTheWholePitch) {
    struct Case {
        int pitch;
        const char *semi, *cents;
    };
    // Semitones are the pitch divided by 100 and cents the remainder, both truncated toward zero
    // and signed like the whole pitch. For example, -250 gives -2 and -50, and -2147483648 gives
    // -21474836 and -48. A zero part shows without a sign.
    const Case cases[] = {{0, "0", "0"},       {50, "0", "+50"},
                          {-50, "0", "-50"},   {100, "+1", "0"},
                          {-100, "-1", "0"},   {250, "+2", "+50"},
                          {-250, "-2", "-50"}, {2400, "+24", "0"},
                          {-2400, "-24", "0"}, {-2147483647 - 1, "-21474836", "-48"}};
    for (const Case& c : cases) {
        // updatePitch formats the value it is given, so the lowest int shows unclamped here.
        window->updatePitch(c.pitch);
        EXPECT_EQ(window->labSemi->Text(), c.semi) << c.pitch;
        EXPECT_EQ(window->labCents->Text(), c.cents) << c.pitch;
    }
    // The screen shows the pitch the player applies, whatever the state holds.
    for (const Case& c : {Case{99999, "+24", "0"}, Case{-2147483647 - 1, "-24", "0"}}) {
        Trainer::intPitch = c.pitch;
        // Through updateScreen the stored pitch is clamped to ±2400 cents before display, so 99999
        // shows +24 and 0.
        window->updateScreen();
        EXPECT_EQ(window->labSemi->Text(), c.semi) << c.pitch;
        EXPECT_EQ(window->labCents->Text(), c.cents) << c.pitch;
    }
}

TEST_F(TempoAndPitch, PitchStepsAndDirectValues) {
    struct Case {
        const char* name;
        int start;
        std::function<void(frmMainWindow&)> verb;
        int pitch;
    };
    // Each verb works on the pitch in cents within ±2400. A direct value replaces one part and
    // keeps the other with its sign: from -250, setSemi(3) gives 300 - 50 = 250, and setCent(10)
    // gives -200 + 10 = -190. setSemi(2147483647) asks for 214748364700 cents, which must clamp to
    // 2400 rather than wrap.
    const Case cases[] = {
        {"SemiDownToTheFloor", -2350, [](frmMainWindow& w) { w.doMinusSemi(); }, -2400},
        {"CentUpAtTheCeiling", 2400, [](frmMainWindow& w) { w.doPlusCent(); }, 2400},
        {"SemiUp", 250, [](frmMainWindow& w) { w.doPlusSemi(); }, 350},
        {"CentDown", 0, [](frmMainWindow& w) { w.doMinusCent(); }, -1},
        {"SemiFromNegative", -250, [](frmMainWindow& w) { w.setSemi(3); }, 250},
        {"CentNegativeFromNegative", -250, [](frmMainWindow& w) { w.setCent(-10); }, -210},
        {"CentPositiveFromNegative", -250, [](frmMainWindow& w) { w.setCent(10); }, -190},
        {"ResetCentKeepsSemis", -250, [](frmMainWindow& w) { w.resetCent(); }, -200},
        {"ResetSemiKeepsCents", -250, [](frmMainWindow& w) { w.resetSemi(); }, -50},
        {"SemiClamped", 50, [](frmMainWindow& w) { w.setSemi(24); }, 2400},
        {"HugeSemisClampedIn64Bits", 50, [](frmMainWindow& w) { w.setSemi(2147483647); }, 2400},
        {"FromAFileStepDown", 99999, [](frmMainWindow& w) { w.doMinusSemi(); }, 2400},
        {"FromAFileStepUp", -2147483647 - 1, [](frmMainWindow& w) { w.doPlusCent(); }, -2400},
    };
    for (const Case& c : cases) {
        Trainer::intPitch = c.start;
        // Refreshes the labels from the start value, because the direct values read the other part
        // from them.
        window->updateScreen();
        c.verb(*window);
        EXPECT_EQ(Trainer::intPitch, c.pitch) << c.name;
        // The movie itself must carry the new pitch at once.
        EXPECT_EQ(movie->PitchMBS(), c.pitch) << c.name;
    }
}

TEST_F(TempoAndPitch, ResetAllEndsAtPitchZeroAndNormalTempo) {
    Trainer::intPitch = -250;
    Trainer::intSpeed = 1.5;
    window->updateScreen();
    window->resetAll();
    EXPECT_EQ(Trainer::intPitch, 0);
    EXPECT_EQ(Trainer::intSpeed, 1.0);
    EXPECT_EQ(window->labSemi->Text(), "0");
    EXPECT_EQ(window->labCents->Text(), "0");
    EXPECT_EQ(window->labTempo->Text(), "100%");
    EXPECT_EQ(movie->PitchMBS(), 0);
}

TEST_F(TempoAndPitch, WithoutASongTheValuesAndLabelsChangeAndNothingFails) {
    // Removes the song, so the verbs below can only change the state and the labels.
    player().SetMovie(nullptr);
    Trainer::intPitch = -250;
    window->updateScreen();
    window->resetAll();  // the pop-up menu offers it without a song
    window->doPlusSemi();
    window->setCent(5);
    // resetAll gave 0, the semitone step gave 100, and setCent(5) added 5 cents to the one
    // semitone shown.
    EXPECT_EQ(Trainer::intPitch, 105);
    EXPECT_EQ(window->labSemi->Text(), "+1");
    EXPECT_EQ(window->labCents->Text(), "+5");
    window->doPlusSpeed();
    // resetAll set the tempo to 1.0, so one step shows 105%.
    EXPECT_EQ(window->labTempo->Text(), "105%");
}

}  // namespace
