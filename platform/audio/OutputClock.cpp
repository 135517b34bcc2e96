#include "platform/audio/OutputClock.h"

#include <limits>

namespace platform::audio {

namespace {

// Output frames a stretcher takes to settle after a change of ratios.
constexpr std::uint64_t kSettleFrames = 8192;
// Share of the input-side estimate taken per block: a time constant of about
// half a second at 256-frame blocks, which also smooths the estimate's jitter
// (the stretcher takes its input in steps of up to a thousand frames).
constexpr double kCorrectionShare = 0.02;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void OutputClock::Start(double tempo) {
    travel_ = 0;
    tempo_ = tempo;
    framesOut_ = 0;
    settledAt_ = kNever;  // a start is lined up exactly; only changes need help
    pending_.clear();
}

void OutputClock::Change(double tempo, double outputDelay, std::size_t pendingOutput) {
    auto at = framesOut_ + pendingOutput + static_cast<std::uint64_t>(outputDelay);
    pending_.push_back({at, tempo});
    settledAt_ = at + kSettleFrames;
}

double OutputClock::Next() {
    while (!pending_.empty() && pending_.front().atFrame <= framesOut_) {
        tempo_ = pending_.front().tempo;
        pending_.pop_front();
    }
    double now = travel_;
    travel_ += tempo_;
    ++framesOut_;
    return now;
}

void OutputClock::Correct(double inputTravel, std::optional<double> settledLag) {
    if (!settledLag || framesOut_ < settledAt_) return;
    double estimate = inputTravel - *settledLag;
    travel_ += (estimate - travel_) * kCorrectionShare;
}

}  // namespace platform::audio
