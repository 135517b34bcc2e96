#include "platform/audio/Feeder.h"

#include <algorithm>
#include <cmath>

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

Feeder::Status Feeder::Pump(std::size_t targetBlocks) {
    if (inbox_.RequestVersion() != requestVersion_) TakeRequest();
    if (!active_) return Status::Idle;
    if (inbox_.SectionVersion() != sectionVersion_) {
        const Section section = inbox_.GetSection(sectionVersion_);
        chain_->SetSection(section, Settings());
    }
    if (request_.track && request_.track->meteringEnabled.load()) {
        request_.track->levelLeft.store(shared_.levelLeft.load());
        request_.track->levelRight.store(shared_.levelRight.load());
    }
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

}  // namespace platform::audio
