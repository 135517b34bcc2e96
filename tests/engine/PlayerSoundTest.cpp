// What the player's sound does to a signal, measured on its offline output:
// tempo keeps the pitch, pitch keeps the tempo, backwards reverses, and the
// volume, balance, tone and meter settings.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/PlayerRender.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

constexpr double kSongSeconds = 1.5;

struct TempoCase {
    int quality;
    double tempo;
};

class TempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoTest, LengthFollowsTheTempoAndThePitchStays) {
    const TempoCase c = GetParam();
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, Tone(440, kSongSeconds), c.quality);
    player.SetRate(c.tempo);
    player.Play();
    Stereo out = RenderUntilStopped(player, stops, 2 * kSongSeconds / c.tempo);

    ASSERT_EQ(stops.Count(), 1) << "the end of the song raises the Stop event";
    const double expected = kSongSeconds / c.tempo * kTestRate;
    EXPECT_NEAR(SoundingFrames(out), expected, 0.01 * expected);
    // Away from the edges the tone keeps its frequency.
    std::size_t frames = SoundingFrames(out);
    double hz = ZeroCrossingFrequency(Channel(out, 0, frames / 4, frames / 2));
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.005);
}

INSTANTIATE_TEST_SUITE_P(EveryQuality, TempoTest,
                         ::testing::Values(TempoCase{127, 0.5}, TempoCase{127, 2.0},
                                           TempoCase{96, 0.5}, TempoCase{96, 2.0},
                                           TempoCase{64, 0.5}, TempoCase{64, 2.0},
                                           TempoCase{32, 0.5}, TempoCase{32, 2.0},
                                           TempoCase{0, 0.5}, TempoCase{0, 2.0}));

struct PitchCase {
    int quality;
    double cents;
};

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchTest, FrequencyMovesByTheCentsAndTheLengthStays) {
    const PitchCase c = GetParam();
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    auto movie = LoadSound(player, Tone(440, kSongSeconds), c.quality);
    movie->SetPitchMBS(c.cents);
    player.Play();
    Stereo out = RenderUntilStopped(player, stops, 2 * kSongSeconds);

    ASSERT_EQ(stops.Count(), 1);
    EXPECT_NEAR(SoundingFrames(out), kSongSeconds * kTestRate, 0.01 * kSongSeconds * kTestRate);
    std::size_t frames = SoundingFrames(out);
    double expected = 440.0 * std::exp2(c.cents / 1200.0);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(out, 0, frames / 4, frames / 2)), expected,
                expected * 0.005);
}

INSTANTIATE_TEST_SUITE_P(OctaveAndSemitone, PitchTest,
                         ::testing::Values(PitchCase{127, 1200}, PitchCase{127, 100},
                                           PitchCase{127, -700}, PitchCase{0, 1200},
                                           PitchCase{64, 100}));

// A change of pitch while the song plays glides into the new pitch without
// a click: the band above 4 kHz, where a steady 440 Hz tone has nothing,
// stays at least 60 dB below the tone through every change (a cent, a
// semitone and an octave, each way, and back to no transposition).
struct PitchChangeCase {
    int quality;
    double rate;  // negative: backwards
};

class PitchChangeTest : public ::testing::TestWithParam<PitchChangeCase> {};

TEST_P(PitchChangeTest, NoClickInTheHighBand) {
    const PitchChangeCase c = GetParam();
    struct Change {
        double cents;
        const char* what;
    };
    const Change changes[] = {
        {1, "a cent up"},         {0, "a cent back to none"}, {100, "a semitone up"},
        {0, "a semitone back"},   {-100, "a semitone down"},  {0, "a semitone back up"},
        {1200, "an octave up"},   {0, "an octave back"},      {-1200, "an octave down"},
        {-1100, "a semitone up"}, {0, "from -11 semitones"},
    };
    const double hold = 0.3;  // seconds of sound after each change
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, Tone(440, (std::size(changes) + 2) * hold), c.quality);
    player.SetRate(c.rate);
    player.Play();
    Stereo out = Render(player, hold);
    for (const Change& change : changes) {
        movie->SetPitchMBS(change.cents);
        out = Concat(out, Render(player, hold));
    }

    const auto held = static_cast<std::size_t>(hold * kTestRate);
    const std::vector<float> left = Channel(out, 0);
    const std::vector<float> high = HighPassed(left, 4000);
    const double tone = Rms(Channel(out, 0, held / 2));
    const std::size_t window = kTestRate / 500;  // 2 ms
    for (std::size_t k = 0; k < std::size(changes); ++k) {
        const std::size_t from = (k + 1) * held;
        const std::vector<float> after(high.begin() + static_cast<std::ptrdiff_t>(from),
                                       high.begin() + static_cast<std::ptrdiff_t>(from + held));
        std::size_t at = 0;
        const double db = ToDb(LoudestWindowRms(after, window, &at) / tone);
        EXPECT_LT(db, -60.0) << changes[k].what << " to " << changes[k].cents
                             << " cents: " << (at * 1000.0 / kTestRate) << " ms after the change";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryQualityBothWays, PitchChangeTest,
                         ::testing::Values(PitchChangeCase{127, 1.0}, PitchChangeCase{127, -1.0},
                                           PitchChangeCase{96, 1.0}, PitchChangeCase{96, -1.0},
                                           PitchChangeCase{64, 1.0}, PitchChangeCase{64, -1.0},
                                           PitchChangeCase{32, 1.0}, PitchChangeCase{32, -1.0},
                                           PitchChangeCase{0, 1.0}, PitchChangeCase{0, -1.0}),
                         [](const ::testing::TestParamInfo<PitchChangeCase>& info) {
                             return "Quality" + std::to_string(info.param.quality) +
                                    (info.param.rate < 0 ? "Backwards" : "Forwards");
                         });

TEST(PlayerSound, BackwardsARisingChirpFalls) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    StopCounter stops(player);
    LoadSound(player, Chirp(300, 1200, kSongSeconds));
    player.SetRate(-1.0);
    player.Play();  // at the start, backwards: from the end
    Stereo out = RenderUntilStopped(player, stops, 2 * kSongSeconds);

    ASSERT_EQ(stops.Count(), 1) << "reaching the start raises the Stop event";
    EXPECT_EQ(player.Position(), 0.0);
    std::size_t frames = SoundingFrames(out);
    EXPECT_NEAR(frames, kSongSeconds * kTestRate, 0.01 * kSongSeconds * kTestRate);
    double early = ZeroCrossingFrequency(Channel(out, 0, frames / 10, frames / 10));
    double late = ZeroCrossingFrequency(Channel(out, 0, frames * 8 / 10, frames / 10));
    // The chirp ran 300 -> 1200 Hz in 1.5 s. Backwards, the output's second
    // tenth is the song's 1.2 .. 1.35 s (1020 .. 1110 Hz) and its ninth tenth
    // the song's 0.15 .. 0.3 s (390 .. 480 Hz).
    EXPECT_NEAR(early, 1065, 15);
    EXPECT_NEAR(late, 435, 15);
}

// Renders a steady stretch of the tone with settings applied before play.
Stereo SteadyTone(const std::function<void(MoviePlayer&, platform::Track&)>& settings,
                  Stereo sound = Tone(440, 1.0)) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, std::move(sound));
    settings(player, *movie->SoundTrack());
    player.Play();
    Render(player, 0.3);  // past the fade-in and the glides
    return Render(player, 0.4);
}

TEST(PlayerSound, Volume128IsSixDecibelsDown) {
    Stereo full = SteadyTone([](MoviePlayer& p, platform::Track&) { p.SetVolume(256); });
    Stereo half = SteadyTone([](MoviePlayer& p, platform::Track&) { p.SetVolume(128); });
    Stereo none = SteadyTone([](MoviePlayer& p, platform::Track&) { p.SetVolume(0); });
    EXPECT_NEAR(ToDb(Rms(Channel(half, 0)) / Rms(Channel(full, 0))), -6.02, 0.05);
    EXPECT_EQ(Peak(Channel(none, 0)), 0.0);
}

TEST(PlayerSound, BalanceTurnsTheOtherSideDown) {
    struct Case {
        int balance;
        double leftDb, rightDb;  // against the centre
    };
    const Case cases[] = {{-128, 0, -200}, {127, -200, 0}, {-64, 0, -6.02}, {64, -6.09, 0}};
    Stereo centre = SteadyTone([](MoviePlayer&, platform::Track&) {});
    const double l0 = Rms(Channel(centre, 0)), r0 = Rms(Channel(centre, 1));
    for (const Case& c : cases) {
        Stereo out =
            SteadyTone([&](MoviePlayer&, platform::Track& t) { t.SetSoundBalance(c.balance); });
        double l = Rms(Channel(out, 0)), r = Rms(Channel(out, 1));
        if (c.leftDb < -100) {
            EXPECT_EQ(l, 0.0) << "balance " << c.balance;
        } else {
            EXPECT_NEAR(ToDb(l / l0), c.leftDb, 0.05) << "balance " << c.balance;
        }
        if (c.rightDb < -100) {
            EXPECT_EQ(r, 0.0) << "balance " << c.balance;
        } else {
            EXPECT_NEAR(ToDb(r / r0), c.rightDb, 0.05) << "balance " << c.balance;
        }
    }
}

TEST(PlayerSound, BassAndTrebleShelveTheirEndOfTheSpectrum) {
    // 60 Hz and 5 kHz together; each setting is measured against flat.
    struct Case {
        int bass, treble;
        double lowDbMin, lowDbMax, highDbMin, highDbMax;
    };
    const Case cases[] = {
        {255, 0, 9.5, 12.0, -0.3, 0.3},  // +12 dB shelf at 100 Hz: most of it at 60 Hz
        {-255, 0, -12.0, -9.5, -0.3, 0.3},
        {0, 255, -0.3, 0.3, 5.0, 7.0},  // +12 dB shelf with its midpoint at 5 kHz
        {0, -255, -0.3, 0.3, -7.0, -5.0},
        {128, 0, 4.5, 6.5, -0.3, 0.3},  // half the setting, about half the dB
    };
    auto twoTones = [] { return TwoTones(60, 5000, 1.0); };
    Stereo flat = SteadyTone([](MoviePlayer&, platform::Track&) {}, twoTones());
    const double low0 = ToneAmplitude(Channel(flat, 0), 60);
    const double high0 = ToneAmplitude(Channel(flat, 0), 5000);
    for (const Case& c : cases) {
        Stereo out = SteadyTone(
            [&](MoviePlayer&, platform::Track& t) {
                t.SetSoundBass(c.bass);
                t.SetSoundTreble(c.treble);
            },
            twoTones());
        double low = ToDb(ToneAmplitude(Channel(out, 0), 60) / low0);
        double high = ToDb(ToneAmplitude(Channel(out, 0), 5000) / high0);
        EXPECT_GE(low, c.lowDbMin) << "bass " << c.bass << " treble " << c.treble;
        EXPECT_LE(low, c.lowDbMax) << "bass " << c.bass << " treble " << c.treble;
        EXPECT_GE(high, c.highDbMin) << "bass " << c.bass << " treble " << c.treble;
        EXPECT_LE(high, c.highDbMax) << "bass " << c.bass << " treble " << c.treble;
    }
}

TEST(PlayerSound, TheMeterReadsBeforeVolumeAndBalance) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, Tone(440, 1.0, 0.5));
    platform::Track& track = *movie->SoundTrack();
    track.SetSoundLevelMeteringEnabled(true);
    track.SetSoundBalance(-128);
    player.SetVolume(64);
    player.Play();
    Render(player, 0.3);
    int channels = 0, left = 0, right = 0;
    track.SoundLevelMeterInfo(channels, left, right);
    EXPECT_EQ(track.Lasterror(), 0);
    EXPECT_EQ(channels, 2);
    EXPECT_NEAR(left, 128, 4) << "a half-scale tone reads half of 256 whatever the volume";
    EXPECT_NEAR(right, 128, 4) << "balance does not reach the meter either";

    player.Stop();
    track.SoundLevelMeterInfo(channels, left, right);
    EXPECT_EQ(left, 0) << "a stop lets the meter fall";

    // The live feeder's copy of the last reading can land after the stop
    // cleared the meter; its next round clears it again.
    track.soundControls()->levelLeft.store(128);
    track.soundControls()->levelRight.store(128);
    Render(player, 0.05);
    track.SoundLevelMeterInfo(channels, left, right);
    EXPECT_EQ(left, 0) << "a reading that came after the stop stays no longer";
    EXPECT_EQ(right, 0);
}

}  // namespace
