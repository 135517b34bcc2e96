#pragma once
// The device side of the engine: copies blocks from the ring to the output,
// publishes the playhead and the meter, and marks the song's end when it has
// been played. It never allocates, locks or waits, so the audio callback can
// run it.
//
// A new play (start, seek, stop) fades the old sound out over 3 ms and the new
// one in; a ring that runs dry fades the last sample away, so neither clicks.

#include <cstddef>
#include <cstdint>

#include "platform/audio/EngineShared.h"

namespace platform::audio {

class PlaybackConsumer {
  public:
    static constexpr int kFadeFrames = 128;

    explicit PlaybackConsumer(EngineShared& shared) : shared_(shared) {}

    // Fills frames interleaved stereo frames; nowNs is the steady clock's
    // time, published with the playhead.
    void Consume(float* out, std::size_t frames, std::int64_t nowNs);

  private:
    // The block with frames left of the given play, or nullptr.
    const AudioBlock* BlockOf(std::uint64_t epoch);
    void FinishBlock();
    void Publish(std::int64_t nowNs);

    EngineShared& shared_;
    const AudioBlock* block_ = nullptr;  // the ring's front while it is played
    std::uint32_t offset_ = 0;
    std::uint64_t playingEpoch_ = 0;
    std::uint64_t framesPlayed_ = 0;
    float envelope_ = 0;
    float lastLeft_ = 0, lastRight_ = 0;
    Playhead after_;  // where the last finished block of this play left off
};

}  // namespace platform::audio
