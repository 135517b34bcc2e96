#pragma once
// A real song whose decoding from its start stops after a number of frames
// until the test lets it go on: what a long song's decoding looks like while
// it has not got far yet, held there for as long as a test needs. Everything
// else is the real movie's: its length, and its index, through which the
// player decodes from anywhere else (left out when asked, for a song read in
// order only). Any thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace testsupport {

class HeldFrontMovie : public platform::Movie {
  public:
    // The decoding from the start gives heldAfterFrames frames, then waits
    // for Release (a minute at most).
    HeldFrontMovie(std::shared_ptr<platform::Movie> movie, std::int64_t heldAfterFrames,
                   bool withIndex = true);

    void Release() { released_->store(true); }
    // Frames the decoding from the start has given so far.
    std::int64_t FrontFrames() const { return given_->load(); }

    std::optional<double> KnownDurationMBS() override { return movie_->KnownDurationMBS(); }
    void StartDurationMBS() override { movie_->StartDurationMBS(); }
    std::string UnreadableReason() override { return movie_->UnreadableReason(); }
    double DurationMBS() override { return movie_->DurationMBS(); }
    std::optional<double> DurationMBS(const std::function<bool()>& stillWanted) override {
        return movie_->DurationMBS(stillWanted);
    }
    const platform::FolderItem& File() const override { return movie_->File(); }
    int TrackCountMBS() const override { return movie_->TrackCountMBS(); }
    std::shared_ptr<platform::Track> GetTrackIndexMBS(int index) const override {
        return movie_->GetTrackIndexMBS(index);
    }
    std::shared_ptr<platform::Track> SoundTrack() const override { return movie_->SoundTrack(); }
    std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double start, double length,
                                                             int channels, int sampleSize,
                                                             double rate) override {
        return movie_->SoundRawDataMBS(start, length, channels, sampleSize, rate);
    }
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;
    std::unique_ptr<platform::SoundIndex> OpenIndex(int channels, int rate) const override {
        return withIndex_ ? movie_->OpenIndex(channels, rate) : nullptr;
    }

  private:
    const std::shared_ptr<platform::Movie> movie_;
    const std::int64_t heldAfterFrames_;
    const bool withIndex_;
    const std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<std::int64_t>> given_ =
        std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace testsupport
