#include "platform/audio/PlaybackConsumer.h"

#include <algorithm>

#include "platform/audio/Feeder.h"

namespace platform::audio {

namespace {
constexpr float kRampStep = 1.0f / PlaybackConsumer::kFadeFrames;
}

void PlaybackConsumer::FinishBlock() {
    const BlockInfo& info = block_->info;
    if (info.epoch == playingEpoch_) {
        after_.position = FoldIntoLoop(info.position + info.step * info.frames, info.loopIn,
                                       info.loopOut, info.step);
        after_.unfolded = info.unfolded + info.step * info.frames;
        after_.anchor = info.anchor;
        after_.startedAt = info.startedAt;
        after_.loopIn = info.loopIn;
        after_.loopOut = info.loopOut;
        after_.held = info.heldFrom < kBlockFrames;
        if (info.end) shared_.endedEpoch.store(info.epoch, std::memory_order_release);
    }
    if (block_ != &own_) shared_.ring.PopFront();
    block_ = nullptr;
}

const AudioBlock* PlaybackConsumer::BlockOf(std::uint64_t epoch, bool mayRender) {
    // Live, a play is heard from when its first blocks are all rendered.
    if (renderer_ && !renderer_->Begun(epoch)) return nullptr;
    for (;;) {
        if (block_ && offset_ < block_->info.frames) return block_;
        if (block_) FinishBlock();
        const AudioBlock* front = shared_.ring.Front();
        if (!front) {
            // The ring holds nothing more of this play: the rest is rendered
            // here, if the feeder has lent it.
            if (!mayRender || !renderer_ || !renderer_->RenderLent(epoch, own_)) return nullptr;
            front = &own_;
        }
        if (front->info.epoch != epoch) {
            if (front->info.epoch > epoch) return nullptr;  // belongs to a later play
            shared_.ring.PopFront();                        // an older play's leftovers
            continue;
        }
        block_ = front;
        offset_ = 0;
        if (epoch == shared_.epoch.load(std::memory_order_relaxed)) {
            shared_.levelLeft.store(front->info.levelLeft, std::memory_order_relaxed);
            shared_.levelRight.store(front->info.levelRight, std::memory_order_relaxed);
        }
    }
}

void PlaybackConsumer::Consume(float* out, std::size_t frames, std::int64_t nowNs) {
    const std::uint64_t current = shared_.epoch.load(std::memory_order_acquire);
    bool dry = false;
    for (std::size_t i = 0; i < frames; ++i) {
        if (playingEpoch_ != current && envelope_ <= 0) {
            // The old play is silent now: drop what is left of it.
            while (BlockOf(playingEpoch_, false)) FinishBlock();
            playingEpoch_ = current;
            framesPlayed_ = 0;
            after_ = Playhead{};
        }
        const bool fadingOut = playingEpoch_ != current;
        const AudioBlock* block = BlockOf(playingEpoch_);
        if (block) {
            lastLeft_ = block->samples[2 * offset_];
            lastRight_ = block->samples[2 * offset_ + 1];
            ++offset_;
            if (!fadingOut) {
                ++framesPlayed_;
                after_.epoch = playingEpoch_;
            }
        } else if (!fadingOut && framesPlayed_ > 0 && !after_.held &&
                   shared_.endedEpoch.load(std::memory_order_relaxed) != playingEpoch_) {
            dry = true;  // begun, neither held at a mark nor at its end
        }
        // Towards full level while the play has sound, towards silence when
        // it is replaced or runs dry (then the last sample fades away).
        const bool rising = block && !fadingOut;
        envelope_ =
            rising ? std::min(1.0f, envelope_ + kRampStep) : std::max(0.0f, envelope_ - kRampStep);
        out[2 * i] = lastLeft_ * envelope_;
        out[2 * i + 1] = lastRight_ * envelope_;
    }
    if (dry) shared_.underruns.fetch_add(1, std::memory_order_relaxed);
    heldFrames_.store(block_ == &own_ ? own_.info.frames - offset_ : 0, std::memory_order_relaxed);
    Publish(nowNs);
}

void PlaybackConsumer::Publish(std::int64_t nowNs) {
    Playhead p;
    p.epoch = playingEpoch_;
    p.framesPlayed = framesPlayed_;
    p.timeNs = nowNs;
    if (block_ && block_->info.epoch == playingEpoch_) {
        const BlockInfo& info = block_->info;
        p.step = info.step;
        p.loopIn = info.loopIn;
        p.loopOut = info.loopOut;
        p.position =
            FoldIntoLoop(info.position + info.step * offset_, info.loopIn, info.loopOut, info.step);
        p.unfolded = info.unfolded + info.step * offset_;
        p.anchor = info.anchor;
        p.startedAt = info.startedAt;
        p.held = info.heldFrom < kBlockFrames && offset_ >= info.heldFrom;
    } else if (after_.epoch == playingEpoch_) {
        // Between blocks (or the ring ran dry): where the last block ended.
        p.position = after_.position;
        p.unfolded = after_.unfolded;
        p.anchor = after_.anchor;
        p.startedAt = after_.startedAt;
        p.loopIn = after_.loopIn;
        p.loopOut = after_.loopOut;
        p.held = after_.held;
    } else {
        return;  // nothing of this play has been heard yet
    }
    shared_.playhead.Publish(p);
}

}  // namespace platform::audio
