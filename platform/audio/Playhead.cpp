#include "platform/audio/Playhead.h"

namespace platform::audio {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

void PlayheadSnapshot::Publish(const Playhead& p) {
    std::uint32_t s = sequence_.load(kRelaxed);
    sequence_.store(s + 1, kRelaxed);
    std::atomic_thread_fence(std::memory_order_release);
    epoch_.store(p.epoch, kRelaxed);
    position_.store(p.position, kRelaxed);
    step_.store(p.step, kRelaxed);
    loopIn_.store(p.loopIn, kRelaxed);
    loopOut_.store(p.loopOut, kRelaxed);
    held_.store(p.held, kRelaxed);
    framesPlayed_.store(p.framesPlayed, kRelaxed);
    timeNs_.store(p.timeNs, kRelaxed);
    sequence_.store(s + 2, std::memory_order_release);
}

Playhead PlayheadSnapshot::Read() const {
    Playhead p;
    for (;;) {
        std::uint32_t before = sequence_.load(std::memory_order_acquire);
        if (before & 1) continue;
        p.epoch = epoch_.load(kRelaxed);
        p.position = position_.load(kRelaxed);
        p.step = step_.load(kRelaxed);
        p.loopIn = loopIn_.load(kRelaxed);
        p.loopOut = loopOut_.load(kRelaxed);
        p.held = held_.load(kRelaxed);
        p.framesPlayed = framesPlayed_.load(kRelaxed);
        p.timeNs = timeNs_.load(kRelaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(kRelaxed) == before) return p;
    }
}

}  // namespace platform::audio
