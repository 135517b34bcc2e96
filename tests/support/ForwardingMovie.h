#pragma once
// A movie the program opened, seen through a test's change to it: every
// member a test's movie does not override answers as the movie it wraps
// does, its render quality, estimate and pitch control included. Any thread,
// as the movie it wraps.

#include <memory>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace testsupport {

class ForwardingMovie : public platform::Movie {
  public:
    explicit ForwardingMovie(std::shared_ptr<platform::Movie> movie) : movie_(std::move(movie)) {
        quality_ = movie_->Quality();
        estimatedDuration_ = movie_->EstimatedDurationMBS();
        pitchCents_ = movie_->pitchControl();
    }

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
                                                        std::string* reason) const override {
        return movie_->OpenDecoder(channels, rate, reason);
    }
    std::unique_ptr<platform::SoundIndex> OpenIndex(int channels, int rate) const override {
        return movie_->OpenIndex(channels, rate);
    }

  protected:
    const std::shared_ptr<platform::Movie> movie_;
};

}  // namespace testsupport
