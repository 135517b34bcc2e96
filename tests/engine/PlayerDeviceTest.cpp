// The player on its real output path: feeder thread, lock-free ring and SDL
// device callback. Under ctest SDL plays into its dummy driver, which takes
// the sound at real-time pace, so the position advances as it would with a
// sound card. The cheapest render quality keeps the feeder well ahead even in
// sanitizer builds.

#include <gtest/gtest.h>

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

void WaitFor(milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    ProcessEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
}

TEST(PlayerDevice, KeepsTimeWithoutASoundCard) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        EXPECT_FALSE(platform::IsRealSoundOutputAvailable()) << "the shell tells the user";
    }
    MoviePlayer player;
    auto movie = LoadSound(player, Tone(440, 3.0), kQuality);
    movie->SoundTrack()->SetSoundLevelMeteringEnabled(true);
    player.Play();
    EXPECT_TRUE(player.HasOutputDevice());
    WaitFor(milliseconds(400));
    double position = player.Position();
    EXPECT_GT(position, 0.25);
    EXPECT_LT(position, 0.55);
    int channels = 0, left = 0, right = 0;
    movie->SoundTrack()->SoundLevelMeterInfo(channels, left, right);
    EXPECT_NEAR(left, 128, 6) << "the meter follows the sound played";

    player.SetRate(0.5);  // half speed: the position advances half as fast
    WaitFor(milliseconds(400));
    double slower = player.Position() - position;
    EXPECT_GT(slower, 0.1);
    EXPECT_LT(slower, 0.35);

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
    player.SetPosition(1.0);
    EXPECT_NEAR(player.Position(), 1.0, 0.02) << "a seek reads at once";
    EXPECT_TRUE(ProcessEventsUntil([&] { return stops.Count() == 1; }, milliseconds(3000)));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Position(), player.Duration());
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
    double lowest = 1e9, highest = -1e9;
    auto end = std::chrono::steady_clock::now() + milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
        WaitFor(milliseconds(5));
        lowest = std::min(lowest, player.Position());
        highest = std::max(highest, player.Position());
    }
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(lowest, 0.5);
    EXPECT_LT(highest, 0.7);
    EXPECT_GT(highest - lowest, 0.15) << "it went round the loop";
}

}  // namespace
