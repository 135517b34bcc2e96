#include "platform/audio/OutputClock.h"

namespace platform::audio {

namespace {

// Output frames after a start before the lag of the R2 engine is measured.
constexpr std::uint64_t kSettleFrames = 8192;
// Share of the input-side estimate taken per block (a time constant of about
// a second at 256-frame blocks).
constexpr double kCorrectionShare = 0.006;
constexpr int kLagSamples = 32;

}  // namespace

void OutputClock::Start(double tempo, double outputDelay, bool correctDrift) {
    travel_ = 0;
    tempo_ = tempo;
    delay_ = outputDelay;
    framesOut_ = 0;
    pending_.clear();
    correctDrift_ = correctDrift;
    changedBeforeSettled_ = false;
    haveLagConstant_ = false;
    lagConstant_ = 0;
    lagSum_ = 0;
    lagSamples_ = 0;
}

void OutputClock::Change(double tempo, double outputDelay, std::size_t pendingOutput) {
    if (!haveLagConstant_) changedBeforeSettled_ = true;
    auto at = framesOut_ + pendingOutput + static_cast<std::uint64_t>(outputDelay);
    pending_.push_back({at, tempo, outputDelay});
}

double OutputClock::Next() {
    while (!pending_.empty() && pending_.front().atFrame <= framesOut_) {
        const PendingChange& change = pending_.front();
        // A shorter delay brings later source frames forward at once.
        travel_ += (delay_ - change.delay) * tempo_;
        tempo_ = change.tempo;
        delay_ = change.delay;
        pending_.pop_front();
    }
    double now = travel_;
    travel_ += tempo_;
    ++framesOut_;
    return now;
}

void OutputClock::NoteInputTravel(double inputTravel) {
    if (!correctDrift_ || changedBeforeSettled_) return;
    // The input runs ahead of the output by a lag that grows with the delay
    // the stretcher keeps in output frames: lag = constant + delay * tempo.
    double lagFromDelay = delay_ * tempo_;
    if (!haveLagConstant_) {
        // The input arrives in the stretcher's own steps, so the lag is
        // averaged over a few blocks.
        if (framesOut_ < kSettleFrames) return;
        lagSum_ += inputTravel - travel_ - lagFromDelay;
        if (++lagSamples_ < kLagSamples) return;
        lagConstant_ = lagSum_ / lagSamples_;
        haveLagConstant_ = true;
        return;
    }
    if (!pending_.empty()) return;
    double estimate = inputTravel - lagConstant_ - lagFromDelay;
    travel_ += (estimate - travel_) * kCorrectionShare;
}

}  // namespace platform::audio
