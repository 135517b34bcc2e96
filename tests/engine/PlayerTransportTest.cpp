// The player's transport on its offline output: the Stop event, play at the
// ends, the rate while stopped, seeking, the position it reports, the decode
// in the background, and changes made while it plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "tests/support/PlayerRender.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

// 0.8 s at 440 Hz, then 0.8 s at 880 Hz: the frequency tells the half.
Stereo TwoHalves() { return Concat(Tone(440, 0.8), Tone(880, 0.8)); }

// Counts Stopped events through StopCounter across three stops: an explicit Stop while idle, one
// after 0.1 s of output at the default rate (so the position sits near 0.1 s of song), and the end
// of the song, which raises exactly one; the further 0.2 s of rendering must add none.
TEST(PlayerTransport, StopEventAfterEveryStopAndAtTheEnd) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, Tone(440, 0.5));
    EXPECT_EQ(stops.Count(), 0) << "loading raises no event";

    player.Stop();
    EXPECT_EQ(stops.Count(), 1) << "a stop while standing still raises it too";

    player.Play();
    Render(player, 0.1);
    player.Stop();
    EXPECT_EQ(stops.Count(), 2);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_NEAR(player.Position(), 0.1, 0.01);

    player.Play();
    RenderUntilStopped(player, stops, 2.0);
    EXPECT_EQ(stops.Count(), 3) << "reaching the end raises it once";
    EXPECT_FALSE(player.IsPlaying());
    // Exact equality: the position lands on Duration itself at the end, not merely near it.
    EXPECT_EQ(player.Position(), player.Duration());
    Render(player, 0.2);
    EXPECT_EQ(stops.Count(), 3);
}

// TwoHalves lets the frequency tell where play resumed. Forwards from the end it wraps to 0 and is
// heard at 440 Hz. Backwards from 0 it jumps to the end, so the first 0.4 s lies in the 880 Hz
// half and the position falls to 1.6 − 0.4 = 1.2 s.
TEST(PlayerTransport, PlayAtAnEndStartsFromTheOtherEnd) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, TwoHalves());
    player.SetPosition(player.Duration());
    player.Play();
    EXPECT_NEAR(player.Position(), 0.0, 1e-9) << "forwards at the end: from the start";
    Stereo out = Render(player, 0.4);
    // Skips the first 4410 frames so the count of zero crossings starts past the onset.
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, 4410)), 440, 3);
    player.Stop();

    player.SetPosition(0);
    player.SetRate(-1);
    player.Play();
    EXPECT_NEAR(player.Position(), player.Duration(), 1e-9)
        << "backwards at the start: from the end";
    out = Render(player, 0.4);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, 4410)), 880, 5);
    EXPECT_NEAR(player.Position(), player.Duration() - 0.4, 0.01);
}

// Rate changes while stopped, including a negative one, must leave the output all-zero, the
// position exactly where it was set, and no Stop event.
TEST(PlayerTransport, SettingTheRateWhileStoppedDoesNotPlay) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, Tone(440, 0.5));
    player.SetPosition(0.2);
    player.SetRate(0.5);
    player.SetRate(-1.5);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Peak(Channel(Render(player, 0.2), 0)), 0.0);
    EXPECT_EQ(player.Position(), 0.2);
    EXPECT_EQ(stops.Count(), 0);
}

TEST(PlayerTransport, SeekingWhilePlayingJumpsThere) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    LoadSound(player, TwoHalves());
    player.Play();
    Render(player, 0.2);
    // Seeking to 1.0 s lands past the 0.8 s boundary, so the next 0.3 s must be 880 Hz and end
    // near 1.3 s while play carries on.
    player.SetPosition(1.0);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.Position(), 1.0, 1e-9);
    Stereo out = Render(player, 0.3);
    EXPECT_NEAR(player.Position(), 1.3, 0.01);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, 2205)), 880, 5);
}

// A 2 ms burst at 3 kHz in silence, centred at `at` seconds.
Stereo BurstAt(double at, double seconds) {
    // x runs from −1 to 1 over the 1 ms either side of `at`, so cos(x·π/2) forms a half-cosine
    // envelope peaking at 0.8 at `at`; everywhere else the song is exact silence.
    return Generate(seconds, [at](double t) {
        double x = (t - at) / 0.001;
        return std::fabs(x) < 1 ? 0.8 * std::cos(x * M_PI / 2) * std::sin(2 * M_PI * 1000 * t)
                                : 0.0;
    });
}

// The energy centre of the loudest stretch of the output, in frames.
double BurstCentre(const Stereo& out) {
    // Samples under a tenth of the peak are dropped so the quiet rest of the output cannot pull
    // the centre. The result is the energy-weighted mean frame index.
    std::vector<float> x = Channel(out, 0);
    double peak = Peak(x), sum = 0, weighted = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) < 0.1 * peak) continue;
        sum += x[i] * x[i];
        weighted += x[i] * x[i] * static_cast<double>(i);
    }
    return weighted / sum;
}

// tempo governs the first 0.4 s of output; laterTempo and laterCents apply after it. The 2400-cent
// case widens tolerance to 0.07 s.
struct HeardCase {
    int quality;
    double tempo;
    double laterTempo;  // set 0.4 s of output into the play
    double laterCents;
    // Two octaves up, the stretcher smears a click over tens of milliseconds.
    double tolerance = 0.012;
};

class HeardPositionTest : public ::testing::TestWithParam<HeardCase> {};

// Plays the burst song as the case says, rendering `frames` frames at most.
Stereo PlayBurst(MoviePlayer& player, const HeardCase& c, std::size_t frames) {
    auto movie = LoadSound(player, BurstAt(1.2, 2.0), c.quality);
    player.SetRate(c.tempo);
    player.Play();
    // If `frames` ends within the first 0.4 s of output, the later settings are never applied.
    std::size_t change = static_cast<std::size_t>(0.4 * kTestRate);
    Stereo out = RenderFrames(player, std::min(frames, change));
    if (frames > change) {
        player.SetRate(c.laterTempo);
        movie->SetPitchMBS(c.laterCents);
        out = Concat(out, RenderFrames(player, frames - change));
    }
    return out;
}

// First renders a generous 5 s to find the output frame where the burst is heard, then repeats the
// same play and stops at that frame. The position must then read 1.2 s, the burst's place in the
// song. For {127, 1.0, 0.6, 0}, 0.4 s of song passes in the first 0.4 s of output, and the
// remaining 0.8 s at 0.6 takes about 1.33 s, so the burst is heard near 1.73 s of output.
TEST_P(HeardPositionTest, ThePositionIsThatOfTheSoundLeavingThePlayer) {
    const HeardCase c = GetParam();
    double burstFrame;
    {
        MoviePlayer player(MoviePlayer::Output::Offline);
        burstFrame = BurstCentre(PlayBurst(player, c, 5 * kTestRate));
    }
    // The same play again, stopped right where the burst is heard.
    MoviePlayer player(MoviePlayer::Output::Offline);
    PlayBurst(player, c, static_cast<std::size_t>(burstFrame));
    EXPECT_NEAR(player.Position(), 1.2, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    TempoAndPitch, HeardPositionTest,
    ::testing::Values(HeardCase{127, 1.0, 1.0, 0}, HeardCase{127, 0.5, 0.5, 0},
                      HeardCase{127, 2.0, 2.0, 0}, HeardCase{127, 1.0, 0.6, 0},
                      HeardCase{127, 0.8, 1.5, 300}, HeardCase{96, 1.0, 0.6, 0},
                      HeardCase{64, 1.0, 0.6, 0}, HeardCase{0, 0.7, 1.3, -200},
                      HeardCase{127, 1.0, 1.0, 1200}, HeardCase{127, 1.0, 1.0, -1200},
                      HeardCase{127, 1.0, 1.0, 2400, 0.07}, HeardCase{96, 0.7, 0.7, 500},
                      HeardCase{32, 1.0, 0.5, 700}));

// The largest step between neighbouring samples of either channel.
double LargestStep(const Stereo& out) {
    // Compares each value with the one two places back, which in interleaved frames is the
    // previous sample of the same channel.
    double largest = 0;
    for (std::size_t i = 2; i < out.size(); ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(out[i]) - out[i - 2]));
    }
    return largest;
}

TEST(PlayerTransport, ChangesWhilePlayingMakeNoClicks) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, Tone(440, 3.0, 0.5));
    platform::Track& track = *movie->SoundTrack();
    // A 466 Hz sine of amplitude 0.5 moves at most 0.033 between samples.
    const double smooth = 0.045;
    // A short silent lead-in means the start of play is also checked for a jump.
    Stereo out = Render(player, 0.01);
    player.Play();
    // Each change follows 0.1 s of rendering; Stop then Play checks the fade-out and the fade-in
    // as well.
    std::vector<std::function<void()>> changes = {
        [&] { player.SetRate(0.7); },
        [&] { movie->SetPitchMBS(100); },
        [&] { player.SetVolume(0); },
        [&] { player.SetVolume(256); },
        [&] { track.SetSoundBalance(-128); },
        [&] { track.SetSoundBalance(0); },
        [&] { track.SetSoundBass(-255); },
        [&] { track.SetSoundTreble(255); },
        [&] { player.SetPosition(0.5); },
        [&] { player.Stop(); },
        [&] { player.Play(); },
    };
    for (const auto& change : changes) {
        out = Concat(out, Render(player, 0.1));
        change();
    }
    out = Concat(out, Render(player, 0.2));
    EXPECT_LT(LargestStep(out), smooth);
}

TEST(PlayerTransport, AStopFadesOutAndThenIsSilent) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    LoadSound(player, Tone(440, 1.0, 0.5));
    player.Play();
    Render(player, 0.2);
    player.Stop();
    Stereo out = Render(player, 0.05);
    // The first 32 frames after Stop still carry sound, so the stop is a fade rather than a cut;
    // from frame 200 the output must be exactly zero.
    EXPECT_GT(Peak(Channel(out, 0, 0, 32)), 0.05) << "the sound goes on for a moment";
    EXPECT_EQ(Peak(Channel(out, 0, 200)), 0.0) << "and is gone within 3 ms";
}

TEST(PlayerTransport, AMovieWhoseSoundCannotBeDecodedLeavesThePlayerEmpty) {
    class Undecodable : public FakeMovie {
      public:
        Undecodable() : FakeMovie(Tone(440, 1.0)) {}
        // Fails every decoder open and reports its reason through the optional out-parameter.
        std::unique_ptr<platform::AudioDecoder> OpenDecoder(int, int,
                                                            std::string* reason) const override {
            if (reason) *reason = "no decoder";
            return nullptr;
        }
    };
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, Tone(440, 1.0));
    std::string reason;
    // A failed SetMovie returns false and also drops the song loaded before it, so Play afterwards
    // neither plays, sounds nor raises a Stop event.
    EXPECT_FALSE(player.SetMovie(std::make_shared<Undecodable>(), &reason));
    EXPECT_EQ(reason, "no decoder");
    EXPECT_EQ(player.Movie(), nullptr) << "the song before is gone too";
    EXPECT_EQ(player.Duration(), 0.0);
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Peak(Channel(Render(player, 0.1), 0)), 0.0);
    EXPECT_EQ(stops.Count(), 0);
}

TEST(PlayerTransport, PlaysWhileTheSongIsStillBeingDecoded) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = std::make_shared<FakeMovie>(Tone(440, 3.0, 0.5));
    movie->SetReadDelay(std::chrono::milliseconds(50));  // about 4x real time
    ASSERT_TRUE(player.SetMovie(movie));
    // Duration is available before decoding finishes, taken from the movie's estimate.
    EXPECT_NEAR(player.Duration(), 3.0, 1e-9) << "the estimate stands in for the length";
    while (!player.IsReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(player.IsFullyDecoded()) << "ready long before the whole song is in";
    player.Play();
    Stereo out = Render(player, 2.5);
    // No gap anywhere: every 10 ms after the fade-in carries the tone.
    for (std::size_t start = 441; start + 441 <= Frames(out); start += 441) {
        ASSERT_GT(Rms(Channel(out, 0, start, 441)), 0.3) << "at frame " << start;
    }
    // Despite the slow decode, play keeps pace: 2.5 s of output moves the position 2.5 s.
    EXPECT_NEAR(player.Position(), 2.5, 0.01);
}

}  // namespace
