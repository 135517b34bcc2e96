// The player on its real output path (feeder thread, ring, the output's
// callback rendering, to the clock without a sound card) under a random
// storm of everything a user and the program do: play, stop, seek, rates (0
// and backwards included), pitch, volume, tone, balance, selection,
// play-marks and repeat, song switches and unloads. A fixed seed makes every
// run the same storm; the sanitizer builds look for races and memory errors,
// the test for broken promises.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "platform/audio/MoviePlayer.h"
#include "tests/support/FakeMovie.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/Signals.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

TEST(PlayerStress, ARandomStormKeepsEveryPromise) {
    ensureQtApp();
    constexpr int kSteps = 2000;
    std::mt19937 random(11);
    auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

    // Short songs, one of them still decoding slowly while it plays.
    auto quick = std::make_shared<FakeMovie>(Tone(440, 1.5), 0);
    auto slow = std::make_shared<FakeMovie>(Chirp(200, 800, 2.0), 32);
    slow->SetReadDelay(std::chrono::microseconds(300));
    const std::shared_ptr<platform::Movie> songs[] = {quick, slow, nullptr};

    MoviePlayer player;
    int stops = 0;
    QObject::connect(&player, &MoviePlayer::Stopped, [&] { ++stops; });
    player.SetMovie(quick);

    int stopCalls = 0;
    for (int step = 0; step < kSteps; ++step) {
        const std::string where = "step " + std::to_string(step);
        switch (pick(14)) {
            case 0:
            case 1:
                player.Play();
                break;
            case 2:
                player.Stop();
                ++stopCalls;
                break;
            case 3:
                player.SetPosition(uniform(-1.0, player.Duration() + 1.0));
                break;
            case 4: {
                const double rates[] = {0.0, -1.0, 0.2, 2.0, -0.5, 1.0, uniform(-2.0, 2.0)};
                player.SetRate(rates[pick(7)]);
                break;
            }
            case 5:
                if (player.Movie()) player.Movie()->SetPitchMBS(uniform(-2400, 2400));
                break;
            case 6:
                player.SetVolume(pick(257));
                break;
            case 7:
                if (player.Movie()) {
                    auto track = player.Movie()->SoundTrack();
                    track->SetSoundBass(pick(511) - 255);
                    track->SetSoundTreble(pick(511) - 255);
                    track->SetSoundBalance(pick(256) - 128);
                    track->SetSoundLevelMeteringEnabled(pick(2) == 0);
                }
                break;
            case 8:
                player.SetSelStart(uniform(0, 2.0));
                player.SetSelLength(uniform(0, 1.0));
                break;
            case 9:
                player.SelectAllMBS();
                break;
            case 10:
                player.SetPlaySelectionMBS(pick(2) == 0);
                player.SetLoopSelection(pick(2) == 0);
                break;
            case 11:
                if (pick(8) == 0) player.SetMovie(songs[pick(3)]);
                break;
            case 12:
                std::this_thread::sleep_for(std::chrono::microseconds(pick(2000)));
                break;
            case 13:
                ProcessEvents();
                break;
        }
        const double position = player.Position();
        ASSERT_GE(position, 0.0) << where;
        ASSERT_LE(position, player.Duration()) << where;
        ASSERT_GE(player.SelStart(), 0.0) << where;
        ASSERT_LE(player.SelStart() + player.SelLength(), player.Duration() + 1e-9) << where;
        if (!player.Movie()) {
            ASSERT_FALSE(player.IsPlaying()) << where;
        }
    }
    player.Stop();
    ++stopCalls;
    ProcessEvents();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_GE(stops, stopCalls) << "every Stop() raises the Stop event";
}

}  // namespace
