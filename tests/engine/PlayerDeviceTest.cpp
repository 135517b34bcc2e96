// The player on its real output path: feeder thread, lock-free ring and the
// output's callback, which renders. Under ctest there is no sound card
// (SDL_AUDIODRIVER=dummy): the output's clock takes the sound at real-time
// pace, so the position advances as it would with one. The cheapest render
// quality keeps the rendering in time even in sanitizer builds.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/audio/SoundOutput.h"
#include "tests/support/PlayerRender.h"
#include "tests/support/QtEventLoop.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;
using std::chrono::milliseconds;

constexpr int kQuality = 0;
// The device takes its first buffers at once, so the position may run this
// far ahead of the wall time.
constexpr double kDeviceLead = 0.15;

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void WaitFor(milliseconds time) {
    auto end = Clock::now() + time;
    ProcessEventsUntil([&] { return Clock::now() >= end; }, time * 2);
}

// The device sets the pace: the position advances, and never faster than the
// wall time (times the rate) the test measured, however late a loaded
// machine runs it.
TEST(PlayerDevice, KeepsTimeWithoutASoundCard) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        EXPECT_FALSE(platform::IsRealSoundOutputAvailable()) << "the shell tells the user";
    }
    MoviePlayer player;
    auto movie = LoadSound(player, Tone(440, 6.0), kQuality);
    movie->SoundTrack()->SetSoundLevelMeteringEnabled(true);
    const auto started = Clock::now();
    player.Play();
    EXPECT_TRUE(player.HasOutputDevice());
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return player.Position() > 0.3; }, testsupport::kWaitLimit));
    const double position = player.Position();
    EXPECT_LE(position, SecondsSince(started) + kDeviceLead);
    int channels = 0, left = 0, right = 0;
    movie->SoundTrack()->SoundLevelMeterInfo(channels, left, right);
    EXPECT_NEAR(left, 128, 6) << "the meter follows the sound played";

    // Half speed: the position advances half as fast. A wait for 0.6 s of
    // song takes at least 1.2 s, where full speed would take 0.6 s. The
    // position is read after the clock starts, and each reading before the
    // clock is read again: a late reading can only make the time longer.
    player.SetRate(0.5);
    const auto halved = Clock::now();
    const double halvedAt = player.Position();
    double fastest = 0;  // the most the position ran ahead of half the time
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const double advanced = player.Position() - halvedAt;
            fastest = std::max(fastest, advanced - 0.5 * SecondsSince(halved));
            return advanced > 0.6;
        },
        testsupport::kWaitLimit));
    EXPECT_LE(fastest, kDeviceLead);

    player.Stop();
    const double stoppedAt = player.Position();
    WaitFor(milliseconds(100));
    EXPECT_EQ(player.Position(), stoppedAt);
}

TEST(PlayerDevice, SeeksAndReachesTheEndWithItsStopEvent) {
    MoviePlayer player;
    StopCounter stops(player);
    LoadSound(player, Tone(440, 1.5), kQuality);
    player.SetRate(2.0);
    player.Play();
    WaitFor(milliseconds(100));
    // A seek reads at once: from where it went, moved on at most by what the
    // time since then plays at twice the speed, however late the reading.
    const auto sought = Clock::now();
    player.SetPosition(1.0);
    const double readAt = player.Position();
    EXPECT_GE(readAt, 1.0 - 0.02);
    EXPECT_LE(readAt, 1.0 + 0.02 + 2.0 * SecondsSince(sought)) << "a seek reads at once";
    EXPECT_TRUE(ProcessEventsUntil([&] { return stops.Count() == 1; }, testsupport::kWaitLimit));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Position(), player.Duration());
}

// The positions read while a repeating play goes round its section twice,
// watched for as long as a late output may take.
struct Rounds {
    double lowest = 1e9, highest = -1e9;
    int wraps = 0;
};
Rounds WatchTwoRounds(MoviePlayer& player) {
    Rounds rounds;
    double previous = player.Position();
    ProcessEventsUntil(
        [&] {
            const double now = player.Position();
            rounds.lowest = std::min(rounds.lowest, now);
            rounds.highest = std::max(rounds.highest, now);
            if (now < previous - 0.1) ++rounds.wraps;
            previous = now;
            return rounds.wraps >= 2;
        },
        testsupport::kWaitLimit);
    return rounds;
}

TEST(PlayerDevice, RepeatsTheMarkedSectionWithoutLeavingIt) {
    MoviePlayer player;
    LoadSound(player, Tone(440, 2.0), kQuality);
    player.SetSelStart(0.5);
    player.SetSelLength(0.2);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(true);
    player.SetPosition(0.5);
    player.Play();
    const Rounds rounds = WatchTwoRounds(player);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(rounds.lowest, 0.5);
    EXPECT_LT(rounds.highest, 0.7);
    EXPECT_GE(rounds.wraps, 2) << "it went round the loop";
    EXPECT_GT(rounds.highest - rounds.lowest, 0.15) << "each round plays the section";
}

// Marks set while the output renders: a section the play has already run
// past needs a new start, which the feeder thread makes; the play then goes
// round the new section. Once a play is under way nothing is rendered ahead
// of the output's own buffer (and the block being handed to it).
TEST(PlayerDevice, MarksSetWhilePlayingTakeHoldAndNothingIsRenderedAhead) {
    MoviePlayer player;
    LoadSound(player, Tone(440, 3.0), kQuality);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(true);
    player.Play();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return player.Position() > 1.2; }, testsupport::kWaitLimit));
    double mostAhead = 0;
    for (int i = 0; i < 20; ++i) {
        mostAhead = std::max(mostAhead, player.BufferedSeconds());
        WaitFor(milliseconds(5));
    }
    if (!platform::IsRealSoundOutputAvailable()) {
        EXPECT_LE(mostAhead, 3.0 * 256 / 44100) << "at most the clock's buffer and two blocks";
    }

    // Until the new start is heard the playhead reads as the old place or
    // as that start, never as what lies before it.
    player.SetSelection(0.2, 0.4);
    double lowestOnTheWay = 1e9;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const double now = player.Position();
            lowestOnTheWay = std::min(lowestOnTheWay, now);
            return now < 0.65;
        },
        testsupport::kWaitLimit));
    const Rounds rounds = WatchTwoRounds(player);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(rounds.wraps, 2) << "it went round the new section";
    EXPECT_GE(std::min(lowestOnTheWay, rounds.lowest), 0.2);
    EXPECT_LT(rounds.highest, 0.61);
    player.Stop();
}

// With nothing to play the device is paused, but only after a second (short
// gaps keep it running); a new play starts it again.
TEST(PlayerDevice, AnIdleDevicePausesAfterASecondAndPlaysAgain) {
    MoviePlayer player;
    LoadSound(player, Tone(440, 6.0), kQuality);
    player.Play();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return player.Position() > 0.1; }, testsupport::kWaitLimit));
    EXPECT_TRUE(player.IsOutputRunning());

    // Taken before the stop: the feeder may start counting the idle second
    // before Stop returns here.
    const auto stopped = Clock::now();
    player.Stop();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return !player.IsOutputRunning(); }, testsupport::kWaitLimit));
    EXPECT_GE(SecondsSince(stopped), 1.0) << "not before a second has passed";

    const double from = player.Position();
    player.Play();
    EXPECT_TRUE(player.IsOutputRunning());
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return player.Position() > from + 0.2; }, testsupport::kWaitLimit))
        << "the sound goes on from " << from;
}

}  // namespace
