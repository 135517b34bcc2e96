#pragma once
// A movie whose sound is held in memory, for tests that must not need the
// FFmpeg layer: its decoder hands out the samples it was given (stereo at
// 44.1 kHz), optionally slowly, like a long song being decoded.

#include <chrono>
#include <memory>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace testsupport {

class FakeTrack : public platform::Track {
  public:
    explicit FakeTrack(std::string mediaType = "soun", int channels = 2);
    std::string MediaType() const override { return mediaType_; }
    int MediaSampleDescriptionCount() const override { return 1; }
    std::optional<platform::SoundSampleDescription> MediaSampleDescription(
        int index) const override;

  private:
    std::string mediaType_;
};

class FakeMovie : public platform::Movie {
  public:
    // stereo: interleaved left/right samples at 44.1 kHz.
    explicit FakeMovie(std::vector<float> stereo, int quality = 127);

    // Each read of the decoder then takes this long (8192 frames a read).
    void SetReadDelay(std::chrono::microseconds delay) { readDelay_ = delay; }
    // Replaces the tracks (1-based order as given).
    void SetTracks(std::vector<std::shared_ptr<platform::Track>> tracks);

    const platform::FolderItem& File() const override { return file_; }
    int TrackCountMBS() const override { return static_cast<int>(tracks_.size()); }
    std::shared_ptr<platform::Track> GetTrackIndexMBS(int index) const override;
    std::shared_ptr<platform::Track> SoundTrack() const override;
    double DurationMBS() override;
    std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double, double, int, int,
                                                             double) override {
        return std::nullopt;
    }
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;

  private:
    std::shared_ptr<const std::vector<float>> samples_;
    std::vector<std::shared_ptr<platform::Track>> tracks_;
    platform::FolderItem file_;
    std::chrono::microseconds readDelay_{0};
};

}  // namespace testsupport
