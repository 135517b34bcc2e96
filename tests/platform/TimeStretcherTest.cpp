// Rubber Band in real-time mode on the feeder: tempo and pitch changed live
// and restarts across the whole range the player gives, without the
// stretcher allocating on the way (it says so on the error stream where it
// has to).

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

}  // namespace
