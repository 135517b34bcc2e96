// Transposing and changing the tempo keep the sound's level and pitch at
// every render quality: steady sounds (a tone, a chord, a noise-like cluster
// of partials) played through the player's offline render at every pitch and
// tempo of the table, measured once the stretcher has settled.
//
// A tone or a chord keeps the level of the song as it is. A noise-like sound
// loses up to 3 dB in Rubber Band itself (its overlapping windows no longer
// add up in phase); it keeps the level the stretcher alone gives it at the
// same options and ratios, so the player takes nothing more.

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "platform/audio/StretcherQuality.h"
#include "tests/support/PlayerRender.h"

namespace {

using platform::MoviePlayer;
using namespace testsupport;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kToneHz = 440;
constexpr double kSoundSeconds = 1.2;
// Output rendered from the start before the measurement, then measured.
constexpr double kSettleSeconds = 0.25;
constexpr double kMeasuredSeconds = 0.3;

enum class Sound { Tone, Chord, Noise };

Stereo Make(Sound sound) {
    switch (sound) {
        case Sound::Tone:
            return Tone(kToneHz, kSoundSeconds);
        case Sound::Chord:  // A major in the octave below and around the tone
            return Generate(kSoundSeconds, [](double t) {
                double v = 0;
                for (double hz : {220.0, 277.18, 329.63, 554.37})
                    v += 0.12 * std::sin(kTwoPi * hz * t);
                return v;
            });
        case Sound::Noise: {  // 200 partials at random between 100 Hz and 4 kHz
            std::mt19937 random(7);
            std::uniform_real_distribution<double> hz(100, 4000), phase(0, kTwoPi);
            std::vector<std::pair<double, double>> partials(200);
            for (auto& p : partials) p = {hz(random), phase(random)};
            return Generate(kSoundSeconds, [&](double t) {
                double v = 0;
                for (const auto& [f, p] : partials) v += 0.025 * std::sin(kTwoPi * f * t + p);
                return v;
            });
        }
    }
    return {};
}

const char* Name(Sound sound) {
    switch (sound) {
        case Sound::Tone:
            return "Tone";
        case Sound::Chord:
            return "Chord";
        case Sound::Noise:
            return "Noise";
    }
    return "";
}

// The level (RMS, left channel) Rubber Band alone gives the sound with a
// quality's options at these ratios: fed straight from the start, measured
// over the same output stretch.
double StretcherAloneRms(const Stereo& sound, int quality, double tempo, double pitchScale) {
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher(kTestRate, 2,
                 RB::OptionProcessRealTime | RB::OptionThreadingNever |
                     platform::audio::StretcherQualityFor(quality).options,
                 1.0 / tempo, pitchScale);
    const std::vector<float> left = Channel(sound, 0), right = Channel(sound, 1);
    const auto skip =
        static_cast<std::size_t>(kSettleSeconds * kTestRate) + stretcher.getStartDelay();
    const auto wanted = skip + static_cast<std::size_t>(kMeasuredSeconds * kTestRate);
    std::vector<float> outLeft(1024), outRight(1024), out;
    std::size_t fed = 0;
    while (out.size() < wanted && fed < left.size()) {
        const std::size_t n = std::min<std::size_t>(
            std::clamp<std::size_t>(stretcher.getSamplesRequired(), 64, 1024), left.size() - fed);
        const float* in[2] = {left.data() + fed, right.data() + fed};
        stretcher.process(in, n, false);
        fed += n;
        float* outs[2] = {outLeft.data(), outRight.data()};
        while (stretcher.available() > 0) {
            const std::size_t got = stretcher.retrieve(
                outs, std::min<std::size_t>(static_cast<std::size_t>(stretcher.available()), 1024));
            out.insert(out.end(), outLeft.begin(), outLeft.begin() + static_cast<long>(got));
        }
    }
    if (out.size() < wanted) return 0;
    return Rms(std::vector<float>(out.begin() + static_cast<long>(skip),
                                  out.begin() + static_cast<long>(wanted)));
}

struct LevelCase {
    int quality;
    Sound sound;
};

class LevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTest, EveryPitchAndTempoKeepsTheLevelAndThePitch) {
    const LevelCase c = GetParam();
    const Stereo sound = Make(c.sound);
    const double untransposed = Rms(Channel(sound, 0));
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = LoadSound(player, sound, c.quality);
    for (double tempo : {0.5, 1.0, 1.5}) {
        for (double cents : {-1200.0, -700.0, -50.0, 50.0, 700.0, 1200.0}) {
            SCOPED_TRACE("quality " + std::to_string(c.quality) + ", tempo " +
                         std::to_string(tempo) + ", " + std::to_string(cents) + " cents");
            const double pitchScale = std::exp2(cents / 1200);
            movie->SetPitchMBS(cents);
            player.SetRate(tempo);
            player.SetPosition(0);
            player.Play();
            Render(player, kSettleSeconds);
            const std::vector<float> out = Channel(Render(player, kMeasuredSeconds), 0);
            player.Stop();

            const double expected = c.sound == Sound::Noise
                                        ? StretcherAloneRms(sound, c.quality, tempo, pitchScale)
                                        : untransposed;
            EXPECT_NEAR(ToDb(Rms(out) / expected), 0, 1.0);
            if (c.sound == Sound::Tone) {
                const double hz = ZeroCrossingFrequency(out);
                EXPECT_NEAR(1200 * std::log2(hz / (kToneHz * pitchScale)), 0, 0.5) << hz << " Hz";
            }
        }
    }
}

std::vector<LevelCase> EveryQualityAndSound() {
    std::vector<LevelCase> cases;
    for (int quality : {0, 32, 64, 96, 127}) {
        for (Sound sound : {Sound::Tone, Sound::Chord, Sound::Noise})
            cases.push_back({quality, sound});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryQuality, LevelTest, ::testing::ValuesIn(EveryQualityAndSound()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return "Quality" + std::to_string(info.param.quality) +
                                    Name(info.param.sound);
                         });

}  // namespace
