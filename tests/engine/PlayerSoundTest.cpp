// What the player's sound does to a signal, measured on its offline output:
// tempo keeps the pitch, pitch keeps the tempo, backwards reverses, and the
// volume, balance, tone and meter settings.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/audio/StretcherQuality.h"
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

// Changes of tempo and pitch while a held note plays, every one a musician
// makes (a cent, a semitone and an octave each way and back to none, 5 %
// steps to and from 100 %, and the settings at which the stretch is one
// again: 200 % an octave up, 50 % an octave down). The note keeps its level,
// no 5 ms of it more than 3 dB under the steady tone, and glides into the new
// setting without a click: the band above 4 kHz, where a steady 440 Hz tone
// has nothing, stays at least 60 dB below the tone.
struct Setting {
    double tempo;
    double cents;
};

struct ChangeRun {
    const char* name;
    std::vector<Setting> settings;  // the first as the play starts, then a change each
    // Rubber Band's short window resets the phases of held notes whenever
    // the stretch (pitch over tempo) rises through one from below, and so
    // dips there as it does alone; the qualities that take it check those
    // runs only for the high band.
    bool risesThroughOne = false;
};

struct ChangeCase {
    int quality;
    bool backwards;
};

class LiveChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LiveChangeTest, AHeldNoteKeepsItsLevelWithoutAClick) {
    const ChangeCase c = GetParam();
    const bool shortWindow = (platform::audio::StretcherQualityFor(c.quality).options &
                              RubberBand::RubberBandStretcher::OptionWindowShort) != 0;
    const ChangeRun runs[] = {
        {"pitch up and back", {{1, 0}, {1, 1}, {1, 0}, {1, 100}, {1, 0}, {1, 1200}, {1, 0}}},
        {"pitch down and back",
         {{1, 0}, {1, -1}, {1, 0}, {1, -100}, {1, 0}, {1, -1200}, {1, -1100}, {1, 0}}},
        {"faster and back", {{1, 0}, {1.05, 0}, {1, 0}, {1.05, 0}, {1, 0}}},
        {"slower and back", {{1, 0}, {0.95, 0}, {1, 0}, {0.95, 0}, {1, 0}}},
        {"200 % an octave up", {{2, 0}, {2, 1200}, {2, 1100}, {2, 1200}}},
        {"to 200 % an octave up", {{1.9, 1200}, {2, 1200}, {1.9, 1200}, {2, 1200}}},
        {"50 % an octave down",
         {{0.5, 0}, {0.5, -1200}, {0.5, -1100}, {0.5, -1200}, {0.55, -1200}, {0.5, -1200}}},
        {"across one", {{1.05, 0}, {0.95, 0}, {1.05, 0}, {1, -100}, {1, 100}}, true},
    };
    // Long enough for the slowest phase sweep Rubber Band makes at a
    // stretch of one (about 35 hops of 512 frames) to reach the note.
    const double hold = 0.5;
    const auto held = static_cast<std::size_t>(hold * kTestRate);
    const std::size_t levelWindow = kTestRate / 200;  // 5 ms
    const std::size_t clickWindow = kTestRate / 500;  // 2 ms
    for (const ChangeRun& run : runs) {
        double seconds = 1;
        for (const Setting& s : run.settings) seconds += hold * s.tempo;
        const double direction = c.backwards ? -1 : 1;
        MoviePlayer player(MoviePlayer::Output::Offline);
        auto movie = LoadSound(player, Tone(440, seconds), c.quality);
        player.SetRate(direction * run.settings[0].tempo);
        movie->SetPitchMBS(run.settings[0].cents);
        player.Play();
        Stereo out = Render(player, hold);
        for (std::size_t k = 1; k < run.settings.size(); ++k) {
            player.SetRate(direction * run.settings[k].tempo);
            movie->SetPitchMBS(run.settings[k].cents);
            out = Concat(out, Render(player, hold));
        }

        const std::vector<float> left = Channel(out, 0);
        const std::vector<float> high = HighPassed(left, 4000);
        const double tone = Rms(Channel(out, 0, held / 2, held / 2));
        const bool levelChecked = !run.risesThroughOne || !shortWindow;
        for (std::size_t k = 1; k < run.settings.size(); ++k) {
            const auto from = static_cast<std::ptrdiff_t>(k * held);
            const auto to = from + static_cast<std::ptrdiff_t>(held);
            const std::vector<float> after(left.begin() + from, left.begin() + to);
            const std::vector<float> afterHigh(high.begin() + from, high.begin() + to);
            std::ostringstream change;
            change << run.name << ", to " << run.settings[k].tempo * 100 << " % and "
                   << run.settings[k].cents << " cents";
            std::size_t at = 0;
            const double click = ToDb(LoudestWindowRms(afterHigh, clickWindow, &at) / tone);
            EXPECT_LT(click, -60.0)
                << change.str() << ": " << (at * 1000.0 / kTestRate) << " ms after the change";
            if (!levelChecked) continue;
            const double dip = ToDb(QuietestWindowRms(after, levelWindow, &at) / tone);
            EXPECT_GT(dip, -3.0) << change.str() << ": " << (at * 1000.0 / kTestRate)
                                 << " ms after the change";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryQualityBothWays, LiveChangeTest,
                         ::testing::Values(ChangeCase{127, false}, ChangeCase{127, true},
                                           ChangeCase{96, false}, ChangeCase{96, true},
                                           ChangeCase{64, false}, ChangeCase{64, true},
                                           ChangeCase{32, false}, ChangeCase{32, true},
                                           ChangeCase{0, false}, ChangeCase{0, true}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             return "Quality" + std::to_string(info.param.quality) +
                                    (info.param.backwards ? "Backwards" : "Forwards");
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
