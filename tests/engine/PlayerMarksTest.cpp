// Play-marks mode on the player's offline output: with repeat the sound wraps
// from the mark out to the mark in exactly, without anything from past the
// mark out; without repeat nothing at all comes after the mark out.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/PlayerRender.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

constexpr double kMarkIn = 0.3;
constexpr double kMarkOut = 0.7;
constexpr double kBurstAt = 0.35;  // a 2 kHz burst inside the section

// 440 Hz up to the mark out, with the burst; 3 kHz after it, which must
// never be heard.
Stereo MarkedSong() {
    return Generate(1.2, [](double t) {
        if (t >= kMarkOut) return 0.4 * std::sin(2 * M_PI * 3000 * t);
        double x = (t - kBurstAt) / 0.005;
        double burst = std::fabs(x) < 1 ? 0.4 * std::cos(x * M_PI / 2) : 0.0;
        return 0.3 * std::sin(2 * M_PI * 440 * t) + burst * std::sin(2 * M_PI * 2000 * t);
    });
}

void PlayMarks(MoviePlayer& player, bool repeat) {
    player.SetSelStart(kMarkIn);
    player.SetSelLength(kMarkOut - kMarkIn);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(repeat);
    player.SetPosition(kMarkIn);
    player.Play();
}

struct LoopCase {
    int quality;
    double tempo;
};

class RepeatTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(RepeatTest, WrapsExactlyAtTheMarkOutWithNothingFromPastIt) {
    const LoopCase c = GetParam();
    MoviePlayer player(MoviePlayer::Output::Offline);
    LoadSound(player, MarkedSong(), c.quality);
    player.SetRate(c.tempo);
    PlayMarks(player, true);
    Stereo out;
    double lowest = 1e9, highest = -1e9;
    const double loopSeconds = (kMarkOut - kMarkIn) / c.tempo;
    while (Frames(out) < 4.5 * loopSeconds * kTestRate) {
        out = Concat(out, Render(player, 0.01));
        lowest = std::min(lowest, player.Position());
        highest = std::max(highest, player.Position());
    }
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(lowest, kMarkIn);
    EXPECT_LT(highest, kMarkOut) << "the position never reaches the mark out";
    EXPECT_LT(ToneAmplitude(Channel(out, 0), 3000), 0.002) << "nothing after the mark out";

    std::vector<double> bursts = BurstTimes(out, 2000);
    ASSERT_EQ(bursts.size(), 5u);
    // A slowed burst is smeared (more so on one side), so its first centre
    // is known less closely than the loop length.
    EXPECT_NEAR(bursts[0], (kBurstAt - kMarkIn) / c.tempo, 0.003 / c.tempo);
    for (std::size_t i = 1; i < bursts.size(); ++i) {
        EXPECT_NEAR(bursts[i] - bursts[i - 1], loopSeconds, 0.001) << "loop " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(TempoAndQuality, RepeatTest,
                         ::testing::Values(LoopCase{127, 1.0}, LoopCase{127, 0.5},
                                           LoopCase{127, 1.7}, LoopCase{0, 1.0},
                                           LoopCase{64, 0.8}));

class HoldTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(HoldTest, NothingIsEmittedPastTheMarkOut) {
    const LoopCase c = GetParam();
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, MarkedSong(), c.quality);
    player.SetRate(c.tempo);
    PlayMarks(player, false);
    Stereo out = Render(player, 1.0 / c.tempo);

    const auto markOutFrame =
        static_cast<std::size_t>(std::lround((kMarkOut - kMarkIn) / c.tempo * kTestRate));
    // The sound goes on until shortly before the mark (the stretcher's window
    // softens the end of the section it has been given).
    const auto beforeMark = static_cast<std::size_t>(0.1 / c.tempo * kTestRate);
    EXPECT_GT(Rms(Channel(out, 0, markOutFrame - beforeMark, beforeMark / 2)), 0.18);
    EXPECT_EQ(Peak(Channel(out, 0, markOutFrame + 1)), 0.0) << "silence from the mark on";
    EXPECT_EQ(player.Position(), kMarkIn + (kMarkOut - kMarkIn))
        << "the position reads the mark out exactly, for the loop driver";
    EXPECT_TRUE(player.IsPlaying()) << "the loop driver decides what follows";
    EXPECT_EQ(stops.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(TempoAndQuality, HoldTest,
                         ::testing::Values(LoopCase{127, 1.0}, LoopCase{127, 0.5},
                                           LoopCase{127, 2.0}, LoopCase{0, 1.0}));

TEST(PlayerMarks, LeavingPlayMarksModeWhileHeldPlaysOn) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    LoadSound(player, MarkedSong());
    PlayMarks(player, false);
    Render(player, 0.5);
    player.SetPlaySelectionMBS(false);  // Play pressed during play marks
    Stereo out = Render(player, 0.3);
    EXPECT_GT(ToneAmplitude(Channel(out, 0, 4410), 3000), 0.3);
    EXPECT_GT(player.Position(), kMarkOut + 0.2);
}

TEST(PlayerMarks, ASectionTooShortToLoopIsPlayedThrough) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    LoadSound(player, MarkedSong());
    player.SetSelStart(kMarkOut - 0.005);
    player.SetSelLength(0.005);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(true);
    player.SetPosition(kMarkOut - 0.1);
    player.Play();
    Render(player, 0.2);
    EXPECT_GT(player.Position(), kMarkOut) << "the loop driver acts at the mark out instead";
}

}  // namespace
