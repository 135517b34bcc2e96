#include "platform/audio/OutputClock.h"

#include <algorithm>
#include <limits>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

namespace {

// Output frames a stretcher takes to settle after a change of ratios.
constexpr std::uint64_t kSettleFrames = 8192;
// Share of the input-side estimate taken per block: a time constant of about
// half a second at 256-frame blocks, which also smooths the estimate's jitter
// (the stretcher takes its input in steps of up to a thousand frames).
constexpr double kCorrectionShare = 0.02;
// The share of a frame's advance a correction may take back.
constexpr double kMostHeldBack = 0.5;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void OutputClock::Start(double tempo) {
    travel_ = 0;
    tempo_ = tempo;
    framesOut_ = 0;
    nudge_ = 0;
    nudgeFramesLeft_ = 0;
    settledAt_ = kNever;  // a start is lined up exactly; only changes need help
    pendingCount_ = 0;
}

void OutputClock::Change(double tempo, double outputDelay, std::size_t pendingOutput) {
    auto at = framesOut_ + pendingOutput + static_cast<std::uint64_t>(outputDelay);
    if (pendingCount_ == kMostPending) --pendingCount_;
    pending_[(pendingFirst_ + pendingCount_) % kMostPending] = {at, tempo};
    ++pendingCount_;
    settledAt_ = at + kSettleFrames;
}

double OutputClock::Next() {
    while (pendingCount_ > 0 && pending_[pendingFirst_].atFrame <= framesOut_) {
        tempo_ = pending_[pendingFirst_].tempo;
        pendingFirst_ = (pendingFirst_ + 1) % kMostPending;
        --pendingCount_;
    }
    double now = travel_;
    travel_ += tempo_;
    if (nudgeFramesLeft_ > 0) {
        --nudgeFramesLeft_;
        travel_ += std::max(nudge_, -kMostHeldBack * tempo_);
    }
    ++framesOut_;
    return now;
}

void OutputClock::Correct(double inputTravel, std::optional<double> settledLag) {
    nudge_ = 0;
    nudgeFramesLeft_ = 0;
    if (!settledLag || framesOut_ < settledAt_) return;
    double estimate = inputTravel - *settledLag;
    // Spread over the next block's frames rather than jumped, so that the
    // travel keeps growing from frame to frame.
    nudge_ = (estimate - travel_) * kCorrectionShare / static_cast<double>(kBlockFrames);
    nudgeFramesLeft_ = kBlockFrames;
}

}  // namespace platform::audio
