#pragma once
// Renders the sound: follows the GUI's play requests, renders blocks with
// the song's render chain and tags them with their play. Pump() does one
// round of work into the ring; the offline render calls it whenever it needs
// more sound.
//
// Live playback renders nothing ahead of the device. The feeder thread
// (Serve) takes each new request, starts the chain and renders the play's
// first blocks into the ring; then it lends the render state to the device
// callback, which renders every further block when it needs it
// (RenderLent), so that a change of tempo, pitch, tone or volume is heard one
// device buffer later. The feeder thread takes the state back for the next
// request, or when the callback finds work it may not do (a section that
// needs a new start, the song's end); the callback never waits for it: while
// the state is not lent it renders nothing.

#include <atomic>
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

    // Feeder thread, live playback: one round of work. While the render
    // state is lent and nothing new came it only passes the meter on;
    // otherwise it takes the state back, pumps up to prefillBlocks into the
    // ring, and lends it again while the play goes on.
    Status Serve(std::size_t prefillBlocks);
    // Feeder thread: holds the render state again, waiting out a block the
    // callback is rendering. Before Pump whenever it may have been lent.
    void Reclaim();
    // Any thread: whether the first blocks of this play (or of a later one)
    // are all in the ring, so that it may begin to be heard. A play whose
    // start is heard while its first blocks are still being rendered runs
    // dry a few blocks in whenever the device asks for more of it at once
    // (a device buffer, or a clock catching up) than has been rendered yet.
    bool Begun(std::uint64_t epoch) const {
        return begunEpoch_.load(std::memory_order_acquire) >= epoch;
    }
    // Device callback: the next block of this play, if the render state is
    // lent for it. False (nothing rendered) otherwise, or while the song is
    // not decoded that far. Never allocates, locks or waits.
    bool RenderLent(std::uint64_t epoch, AudioBlock& block);

  private:
    void TakeRequest();
    LiveSettings Settings() const;
    void PassMeterOn();

    enum Holder : int { kFeederHolds, kLent, kCallbackRenders };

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
    // Who holds the render state (everything above but inbox_ and shared_).
    std::atomic<int> holder_{kFeederHolds};
    // Set by the callback for work only the feeder thread may do.
    std::atomic<bool> feederNeeded_{false};
    std::atomic<bool> lentRenderThrew_{false};
    // The newest play whose first blocks are all in the ring (see Begun).
    std::atomic<std::uint64_t> begunEpoch_{0};
};

}  // namespace platform::audio
