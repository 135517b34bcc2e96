#include "platform/audio/Playhead.h"

namespace platform::audio {

// A sequence lock on sequentially consistent atomics: the writer makes the
// sequence odd, writes the fields, makes it even again; a reader retries
// while the sequence is odd or changed under it. (No fences: they are not
// seen by ThreadSanitizer.)

void PlayheadSnapshot::Publish(const Playhead& p) {
    std::uint32_t s = sequence_.load();
    sequence_.store(s + 1);
    epoch_.store(p.epoch);
    position_.store(p.position);
    unfolded_.store(p.unfolded);
    anchor_.store(p.anchor);
    startedAt_.store(p.startedAt);
    step_.store(p.step);
    loopIn_.store(p.loopIn);
    loopOut_.store(p.loopOut);
    held_.store(p.held);
    framesPlayed_.store(p.framesPlayed);
    timeNs_.store(p.timeNs);
    sequence_.store(s + 2);
}

Playhead PlayheadSnapshot::Read() const {
    Playhead p;
    for (;;) {
        std::uint32_t before = sequence_.load();
        if (before & 1) continue;
        p.epoch = epoch_.load();
        p.position = position_.load();
        p.unfolded = unfolded_.load();
        p.anchor = anchor_.load();
        p.startedAt = startedAt_.load();
        p.step = step_.load();
        p.loopIn = loopIn_.load();
        p.loopOut = loopOut_.load();
        p.held = held_.load();
        p.framesPlayed = framesPlayed_.load();
        p.timeNs = timeNs_.load();
        if (sequence_.load() == before) return p;
    }
}

}  // namespace platform::audio
