#pragma once
// The device side of the engine: plays the blocks of the ring, then (live)
// renders each further block of the play through the feeder as it needs it
// (a live play begins to be heard once the feeder has rendered its first
// blocks); publishes the playhead and the meter, and marks the song's end
// when it has been played. It never allocates, locks or waits, so the audio
// callback can run it.
//
// A new play (start, seek, stop) fades the old sound out over 3 ms and the new
// one in; a ring that runs dry fades the last sample away, so neither clicks.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/EngineShared.h"

namespace platform::audio {

class Feeder;

class PlaybackConsumer {
  public:
    static constexpr int kFadeFrames = 128;

    // renderer: live playback, where the feeder lends its render state to
    // the consumer once the ring's blocks of a play are played.
    explicit PlaybackConsumer(EngineShared& shared, Feeder* renderer = nullptr)
        : shared_(shared), renderer_(renderer) {}

    // Fills frames interleaved stereo frames; nowNs is the steady clock's
    // time, published with the playhead.
    void Consume(float* out, std::size_t frames, std::int64_t nowNs);

    // Frames rendered in the consumer and not handed on yet (any thread).
    std::size_t HeldFrames() const { return heldFrames_.load(std::memory_order_relaxed); }

  private:
    // The block with frames left of the given play, or nullptr; mayRender:
    // one may be rendered when the ring has none.
    const AudioBlock* BlockOf(std::uint64_t epoch, bool mayRender = true);
    void FinishBlock();
    void Publish(std::int64_t nowNs);

    EngineShared& shared_;
    Feeder* const renderer_;
    AudioBlock own_;  // the block rendered here, while it is played
    std::atomic<std::size_t> heldFrames_{0};
    const AudioBlock* block_ = nullptr;  // the ring's front or own_ while it is played
    std::uint32_t offset_ = 0;
    std::uint64_t playingEpoch_ = 0;
    std::uint64_t framesPlayed_ = 0;
    float envelope_ = 0;
    float lastLeft_ = 0, lastRight_ = 0;
    Playhead after_;  // where the last finished block of this play left off
};

}  // namespace platform::audio
