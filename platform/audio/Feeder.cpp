#include "platform/audio/Feeder.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/audio/StretcherTiming.h"

namespace platform::audio {

// Tempos and pitches are held within what the stretcher takes (the player's
// tempos are 0.2..2.0).
LiveSettings Feeder::Settings() const {
    LiveSettings s;
    s.tempo = std::clamp(std::fabs(inbox_.rate.load()), TimeStretcher::kMinTempo,
                         TimeStretcher::kMaxTempo);
    double cents = request_.pitchCents ? request_.pitchCents->load() : 0.0;
    s.pitchScale =
        std::exp2(std::clamp(cents, -TimeStretcher::kMaxCents, TimeStretcher::kMaxCents) / 1200.0);
    s.volume = inbox_.volume.load();
    if (request_.track) {
        s.bass = request_.track->bass.load();
        s.treble = request_.track->treble.load();
        s.balance = request_.track->balance.load();
    }
    return s;
}

void Feeder::TakeRequest() {
    request_ = inbox_.Request(requestVersion_);
    if (chain_ && chainSong_ != request_.song.get()) {
        chain_.reset();  // another song (or none): let the old one go now
        chainSong_ = nullptr;
    }
    active_ = request_.running && request_.song;
    if (!active_) {
        // The meter falls with the stop, also if the GUI cleared it while
        // the last reading was on its way.
        if (request_.track) {
            request_.track->levelLeft.store(0);
            request_.track->levelRight.store(0);
        }
        return;
    }
    if (!chain_ || chainSong_ != request_.song.get() || chainQuality_ != request_.quality) {
        chain_ = std::make_unique<RenderChain>(request_.song, request_.quality, background_);
        chainSong_ = request_.song.get();
        chainQuality_ = request_.quality;
    }
    const Section section = inbox_.GetSection(sectionVersion_);
    chain_->Restart(request_.startFrame, request_.direction, section, Settings());
}

void Feeder::Abandon() {
    chain_.reset();
    chainSong_ = nullptr;
    if (active_ && request_.epoch != 0) {
        shared_.endedEpoch.store(request_.epoch, std::memory_order_release);
    }
    active_ = false;
}

void Feeder::PassMeterOn() {
    if (request_.track && request_.track->meteringEnabled.load()) {
        request_.track->levelLeft.store(shared_.levelLeft.load());
        request_.track->levelRight.store(shared_.levelRight.load());
    }
}

Feeder::Status Feeder::Pump(std::size_t targetBlocks) {
    if (inbox_.RequestVersion() != requestVersion_) TakeRequest();
    if (!active_) return Status::Idle;
    if (inbox_.SectionVersion() != sectionVersion_) {
        const Section section = inbox_.GetSection(sectionVersion_);
        chain_->SetSection(section, Settings());
    }
    PassMeterOn();
    while (shared_.ring.Size() < targetBlocks) {
        AudioBlock* slot = shared_.ring.BeginWrite();
        if (!slot) break;
        switch (chain_->Render(*slot, Settings())) {
            case RenderChain::Result::Block:
                slot->info.epoch = request_.epoch;
                shared_.ring.CommitWrite();
                break;
            case RenderChain::Result::Waiting:
                return Status::Waiting;
            case RenderChain::Result::Finished:
                active_ = false;
                return Status::Finished;
        }
    }
    return Status::Filled;
}

void Feeder::Reclaim() {
    for (;;) {
        int expected = kLent;
        if (holder_.compare_exchange_weak(expected, kFeederHolds, std::memory_order_acquire))
            return;
        if (expected == kFeederHolds) return;
        std::this_thread::yield();  // the callback is amid a block
    }
}

Feeder::Status Feeder::Serve(std::size_t prefillBlocks) {
    if (holder_.load(std::memory_order_acquire) != kFeederHolds &&
        inbox_.RequestVersion() == requestVersion_ &&
        !feederNeeded_.load(std::memory_order_acquire)) {
        // The callback renders. What is read of the render state here is
        // only ever written by this thread, while it holds the state.
        PassMeterOn();
        // The timing of the ratios now playing is measured in the
        // background, for the callback does not start the measuring worker.
        const LiveSettings s = Settings();
        (void)TimingSoon(request_.quality, s.tempo, s.pitchScale);
        return Status::Filled;
    }
    Reclaim();
    feederNeeded_.store(false, std::memory_order_relaxed);
    if (lentRenderThrew_.exchange(false)) Abandon();
    const Status status = Pump(prefillBlocks);
    // Lent only once the play has sound in the ring: the first blocks of a
    // start may find the song not decoded that far, or put right a start
    // beyond its end, which needs a new start.
    if (status == Status::Filled && active_) holder_.store(kLent, std::memory_order_release);
    // Its first blocks rendered (or all of it, up to its end), the play may
    // be heard: by then the callback renders whatever more it needs.
    if (status == Status::Filled || status == Status::Finished)
        begunEpoch_.store(request_.epoch, std::memory_order_release);
    return status;
}

bool Feeder::RenderLent(std::uint64_t epoch, AudioBlock& block) {
    int expected = kLent;
    if (!holder_.compare_exchange_strong(expected, kCallbackRenders, std::memory_order_acquire)) {
        return false;
    }
    bool rendered = false;
    // Also the play a new request ends, while it fades out.
    if (active_ && request_.epoch == epoch) {
        try {
            std::uint64_t version = sectionVersion_;
            if (inbox_.SectionVersion() != version) {
                std::optional<Section> section = inbox_.TryGetSection(version);
                if (section) {
                    if (chain_->SetSectionInPlace(*section)) {
                        sectionVersion_ = version;
                    } else {
                        feederNeeded_.store(true, std::memory_order_release);
                    }
                }
            }
            if (!feederNeeded_.load(std::memory_order_relaxed)) {
                switch (chain_->Render(block, Settings())) {
                    case RenderChain::Result::Block:
                        block.info.epoch = request_.epoch;
                        rendered = true;
                        break;
                    case RenderChain::Result::Waiting:
                        break;
                    case RenderChain::Result::Finished:
                        active_ = false;
                        feederNeeded_.store(true, std::memory_order_release);
                        break;
                }
            }
        } catch (...) {
            // Rendering in place allocates nothing; should it throw all the
            // same, the feeder thread gives the play up.
            lentRenderThrew_.store(true);
            feederNeeded_.store(true, std::memory_order_release);
        }
    }
    holder_.store(kLent, std::memory_order_release);
    return rendered;
}

}  // namespace platform::audio
