// Rubber Band in real-time mode on the feeder: tempo and pitch changed live
// and restarts across the whole range the player gives, without the
// stretcher allocating on the way (it says so on the error stream where it
// has to), and every quality playing a tone at the pitch asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/EngineFormat.h"
#include "platform/audio/TimeStretcher.h"

namespace {

using platform::audio::kEngineRate;
using platform::audio::TimeStretcher;

// Feeds a 440 Hz tone until a few blocks came out, and takes them.
void PlayAWhile(TimeStretcher& stretcher, std::vector<float>& left, std::vector<float>& right,
                double& phase) {
    std::vector<float> outLeft(1024), outRight(1024);
    for (int block = 0; block < 3; ++block) {
        while (stretcher.Available() < 256) {
            const std::size_t wanted = stretcher.InputWanted();
            for (std::size_t i = 0; i < wanted; ++i, phase += 440.0 / kEngineRate) {
                left[i] = right[i] =
                    0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * phase));
            }
            stretcher.Feed(left.data(), right.data(), wanted);
        }
        stretcher.Retrieve(outLeft.data(), outRight.data(), 256);
    }
}

TEST(TimeStretcher, TheWholeRangeOfRatiosNeedsNoAllocationWhilePlaying) {
    const double tempos[] = {TimeStretcher::kMinTempo, 0.2, 0.5, 1.0, 2.0,
                             TimeStretcher::kMaxTempo};
    const double cents[] = {-TimeStretcher::kMaxCents, -1250, -100, 0, 700,
                            TimeStretcher::kMaxCents};
    std::vector<float> left(TimeStretcher::kMaxFeed), right(TimeStretcher::kMaxFeed);
    for (int quality : {127, 96, 64, 32, 0}) {
        SCOPED_TRACE(quality);
        TimeStretcher stretcher(quality);  // built before the play: it may allocate
        double phase = 0;
        testing::internal::CaptureStderr();
        stretcher.Restart(1.0, 1.0);
        for (double tempo : tempos) {
            for (double c : cents) {
                stretcher.SetRatios(tempo, std::exp2(c / 1200));
                PlayAWhile(stretcher, left, right, phase);
            }
        }
        for (double tempo : tempos) {
            for (double c : cents) {
                stretcher.Restart(tempo, std::exp2(c / 1200));
                PlayAWhile(stretcher, left, right, phase);
            }
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said.substr(0, 400);
    }
}

// The frequency of a steady tone in out (at the engine rate), measured from
// the drift of its phase against the expected frequency: the tone is
// demodulated block by block and the blocks' phases are fitted by a line.
double MeasuredFrequency(const std::vector<float>& out, double expected) {
    constexpr std::size_t kBlock = 512;
    std::vector<double> phases;
    for (std::size_t start = 0; start + kBlock <= out.size(); start += kBlock) {
        double re = 0, im = 0;
        for (std::size_t i = start; i < start + kBlock; ++i) {
            const double w = 2 * std::numbers::pi * expected * double(i) / kEngineRate;
            re += out[i] * std::cos(w);
            im -= out[i] * std::sin(w);
        }
        double phase = std::atan2(im, re);
        if (!phases.empty()) {
            while (phase - phases.back() > std::numbers::pi) phase -= 2 * std::numbers::pi;
            while (phase - phases.back() < -std::numbers::pi) phase += 2 * std::numbers::pi;
        }
        phases.push_back(phase);
    }
    const double n = double(phases.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        sx += double(i);
        sy += phases[i];
        sxx += double(i) * double(i);
        sxy += double(i) * phases[i];
    }
    const double radiansPerBlock = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return expected + radiansPerBlock / (2 * std::numbers::pi) * kEngineRate / double(kBlock);
}

// Plays a 440 Hz tone through stretcher at these ratios from a restart and
// answers the played frequency, measured after the stretcher settled.
double PlayedFrequency(TimeStretcher& stretcher, double tempo, double cents) {
    constexpr double kTone = 440;
    const std::size_t settle = kEngineRate / 5, measured = kEngineRate * 3 / 5;
    stretcher.Restart(tempo, std::exp2(cents / 1200));
    std::vector<float> left(TimeStretcher::kMaxFeed), right(TimeStretcher::kMaxFeed);
    std::vector<float> outLeft(TimeStretcher::kMaxFeed), outRight(TimeStretcher::kMaxFeed);
    std::vector<float> out;
    double phase = 0;
    while (out.size() < settle + measured) {
        const std::size_t wanted = stretcher.InputWanted();
        for (std::size_t i = 0; i < wanted; ++i, phase += kTone / kEngineRate)
            left[i] = right[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * phase));
        stretcher.Feed(left.data(), right.data(), wanted);
        const std::size_t got = stretcher.Retrieve(outLeft.data(), outRight.data(), outLeft.size());
        out.insert(out.end(), outLeft.begin(), outLeft.begin() + long(got));
    }
    out.erase(out.begin(), out.begin() + long(settle));
    out.resize(measured);
    return MeasuredFrequency(out, kTone * std::exp2(cents / 1200));
}

TEST(TimeStretcher, EveryQualityPlaysTheAskedPitchWithinHalfACent) {
    const struct {
        double tempo, cents;
    } cases[] = {
        {.tempo = 1.0, .cents = -700},
        {.tempo = 1.0, .cents = -300},
        {.tempo = 1.0, .cents = -50},
        {.tempo = 1.0, .cents = -1},
        {.tempo = 1.0, .cents = 1},
        {.tempo = 1.0, .cents = 50},
        {.tempo = 1.0, .cents = 300},
        {.tempo = 1.0, .cents = 700},
        // Slower and faster without a transposition keep the pitch too.
        {.tempo = 0.5, .cents = 0},
        {.tempo = 1.5, .cents = -300},
    };
    for (int quality : {127, 96, 64, 32, 0}) {
        TimeStretcher stretcher(quality);
        for (const auto& c : cases) {
            const double played = PlayedFrequency(stretcher, c.tempo, c.cents);
            const double offCents = 1200 * std::log2(played / (440 * std::exp2(c.cents / 1200)));
            EXPECT_NEAR(offCents, 0, 0.5) << "quality " << quality << ", tempo " << c.tempo << ", "
                                          << c.cents << " cents: " << played << " Hz";
        }
    }
}

}  // namespace
