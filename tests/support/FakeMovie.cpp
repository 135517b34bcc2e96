/*
 * Serves interleaved stereo floats at 44.1 kHz from one shared vector; each decoder opened from it
 * keeps its own frame position, so several can read independently. Only a track of media type
 * "soun" reports a sound sample description, and only for index 1.
 */
#include "tests/support/FakeMovie.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

constexpr int kRate = 44100;

class FakeDecoder : public platform::AudioDecoder {
  public:
    FakeDecoder(std::shared_ptr<const std::vector<float>> samples, std::chrono::microseconds delay)
        : samples_(std::move(samples)), delay_(delay) {}

    int channels() const override { return 2; }
    int sampleRate() const override { return kRate; }
    double durationEstimate() const override {
        // Frames are floats halved, so 88200 floats give 44100 frames, 1.0 second; an odd trailing
        // float is dropped.
        return static_cast<double>(samples_->size() / 2) / kRate;
    }
    std::size_t Read(float* out, std::size_t maxFrames) override {
        // The optional sleep makes each read slow, as a slow decoder would be.
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        std::size_t frames = samples_->size() / 2;
        // At the end n is 0, so a read past the last frame copies nothing and returns 0.
        std::size_t n = std::min(maxFrames, frames - next_);
        std::memcpy(out, samples_->data() + next_ * 2, n * 2 * sizeof(float));
        next_ += n;
        return n;
    }
    bool Seek(double seconds) override {
        // Clamps to the frame count, so 0.5 seconds gives frame 22050 and a time past the end
        // gives the end.
        next_ = std::min(samples_->size() / 2, static_cast<std::size_t>(seconds * kRate));
        return true;
    }

  private:
    std::shared_ptr<const std::vector<float>> samples_;
    std::chrono::microseconds delay_;
    std::size_t next_ = 0;
};

}  // namespace

FakeTrack::FakeTrack(std::string mediaType, int channels) : mediaType_(std::move(mediaType)) {
    channels_ = channels;
}

std::optional<platform::SoundSampleDescription> FakeTrack::MediaSampleDescription(int index) const {
    if (index != 1 || mediaType_ != "soun") return std::nullopt;
    return platform::SoundSampleDescription{channels_, 16, kRate};
}

FakeMovie::FakeMovie(std::vector<float> stereo, int quality)
    : samples_(std::make_shared<const std::vector<float>>(std::move(stereo))),
      tracks_{std::make_shared<FakeTrack>()},
      file_(std::filesystem::path("/fake/song.wav")) {
    quality_ = quality;
}

void FakeMovie::SetTracks(std::vector<std::shared_ptr<platform::Track>> tracks) {
    tracks_ = std::move(tracks);
}

std::shared_ptr<platform::Track> FakeMovie::GetTrackIndexMBS(int index) const {
    // Indexes are one-based; anything outside 1 to TrackCountMBS() gives null.
    if (index < 1 || index > TrackCountMBS()) return nullptr;
    return tracks_[index - 1];
}

std::shared_ptr<platform::Track> FakeMovie::SoundTrack() const {
    for (const auto& track : tracks_) {
        // The first sound track wins when there are several.
        if (track->MediaType() == "soun") return track;
    }
    return nullptr;
}

double FakeMovie::DurationMBS() { return static_cast<double>(samples_->size() / 2) / kRate; }

std::unique_ptr<platform::AudioDecoder> FakeMovie::OpenDecoder(int channels, int rate,
                                                               std::string* reason) const {
    if (channels != 2 || rate != kRate) {
        if (reason) *reason = "the fake movie only gives stereo at 44.1 kHz";
        return nullptr;
    }
    // The decoder takes the read delay set at open time.
    return std::make_unique<FakeDecoder>(samples_, readDelay_);
}

}  // namespace testsupport
