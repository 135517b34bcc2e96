#pragma once
// What the GUI thread, the feeder and the device callback share while a
// song plays. Everything here is lock-free.

#include <atomic>
#include <cstdint>

#include "platform/audio/BlockRing.h"
#include "platform/audio/Playhead.h"

namespace platform::audio {

struct EngineShared {
    explicit EngineShared(std::size_t ringBlocks) : ring(ringBlocks) {}

    BlockRing ring;
    // The current play. The GUI thread moves it on at every start, seek,
    // direction change and stop; blocks of an older play are faded out and
    // dropped by the consumer.
    std::atomic<std::uint64_t> epoch{1};
    PlayheadSnapshot playhead;
    // The consumer has played the song's end (or start) of this play.
    std::atomic<std::uint64_t> endedEpoch{0};
    // The meter reading of the block being played, 0..256.
    std::atomic<int> levelLeft{0}, levelRight{0};
    // Device buffers that found the ring dry in the middle of a play.
    std::atomic<std::uint64_t> underruns{0};
    // Since when (steady clock, ns) the current play waits for its sound to
    // be decoded; 0 while it does not.
    std::atomic<std::int64_t> waitingSinceNs{0};
};

}  // namespace platform::audio
