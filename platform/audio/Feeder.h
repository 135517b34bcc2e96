#pragma once
// Keeps the ring filled: follows the GUI's play requests, renders blocks with
// the song's render chain and tags them with their play. Pump() does one
// round of work; the feeder thread calls it every few milliseconds, the
// offline render whenever it needs more sound.

#include <cstdint>
#include <memory>

#include "platform/audio/EngineShared.h"
#include "platform/audio/FeederInbox.h"
#include "platform/audio/RenderChain.h"

namespace platform::audio {

class Feeder {
  public:
    // background: live playback (see RenderChain).
    Feeder(EngineShared& shared, FeederInbox& inbox, bool background)
        : shared_(shared), inbox_(inbox), background_(background) {}

    enum class Status {
        Idle,      // nothing to play
        Filled,    // the ring holds what was asked for (or is full)
        Waiting,   // the song is not decoded far enough yet
        Finished,  // the song's end is in the ring
    };
    // Renders until the ring holds targetBlocks blocks.
    Status Pump(std::size_t targetBlocks);
    // After Pump threw (out of memory): the current play is given up and
    // ends as at the song's end, so the player raises its Stop event.
    void Abandon();

  private:
    void TakeRequest();
    LiveSettings Settings() const;

    EngineShared& shared_;
    FeederInbox& inbox_;
    const bool background_;
    std::uint64_t requestVersion_ = 0;
    std::uint64_t sectionVersion_ = 0;
    PlayRequest request_;
    std::unique_ptr<RenderChain> chain_;
    const SongBuffer* chainSong_ = nullptr;
    int chainQuality_ = -1;
    bool active_ = false;
};

}  // namespace platform::audio
