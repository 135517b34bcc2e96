/*
 * Applies volume and balance as gains to each channel of planar input and writes interleaved
 * stereo. Reset jumps straight to new gains. SetTargets lets Process glide towards them frame by
 * frame, then settle into a constant-gain loop.
 */
#include "platform/audio/GainStage.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

namespace {

double VolumeGain(int volume) { return std::clamp(volume, 0, 256) / 256.0; }

// Share of the remaining gap closed per frame, for a one-pole glide with a 5 ms time constant: 1 -
// exp(-1/220.5), about 0.45%.
const double kGlideShare = 1.0 - std::exp(-1.0 / (0.005 * kEngineRate));

}  // namespace

double GainStage::LeftGain(int volume, int balance) {
    balance = std::clamp(balance, -128, 127);
    return VolumeGain(volume) * (balance > 0 ? 1.0 - balance / 127.0 : 1.0);
}

double GainStage::RightGain(int volume, int balance) {
    balance = std::clamp(balance, -128, 127);
    // A balance of -64 gives the right channel 1 - 64/128 = 0.5. Positive balance divides by 127,
    // so 127 brings the left gain exactly to zero.
    return VolumeGain(volume) * (balance < 0 ? 1.0 + balance / 128.0 : 1.0);
}

void GainStage::Reset(int volume, int balance) {
    SetTargets(volume, balance);
    left_ = targetLeft_;
    right_ = targetRight_;
}

void GainStage::SetTargets(int volume, int balance) {
    targetLeft_ = LeftGain(volume, balance);
    targetRight_ = RightGain(volume, balance);
}

void GainStage::Process(const float* left, const float* right, float* interleaved,
                        std::size_t frames) {
    // Exact equality holds only after the snap below, so until then the glide keeps updating every
    // frame.
    if (left_ == targetLeft_ && right_ == targetRight_) {
        const float l = static_cast<float>(left_), r = static_cast<float>(right_);
        for (std::size_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = left[i] * l;
            interleaved[2 * i + 1] = right[i] * r;
        }
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        left_ += (targetLeft_ - left_) * kGlideShare;
        right_ += (targetRight_ - right_) * kGlideShare;
        interleaved[2 * i] = static_cast<float>(left[i] * left_);
        interleaved[2 * i + 1] = static_cast<float>(right[i] * right_);
    }
    // Land exactly once the glide is inaudibly close.
    if (std::fabs(left_ - targetLeft_) < 1e-6) left_ = targetLeft_;
    if (std::fabs(right_ - targetRight_) < 1e-6) right_ = targetRight_;
}

}  // namespace platform::audio
