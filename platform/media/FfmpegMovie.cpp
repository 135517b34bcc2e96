// Movies on FFmpeg: a file's tracks as read from its container, its exact
// duration and its sound as spans of 16-bit PCM.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/media/AudioDecoder.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/FfmpegTrack.h"
#include "platform/media/Movie.h"
#include "platform/media/SoundDuration.h"
#include "platform/media/SpanReader.h"

namespace platform {

namespace {

class FfmpegMovie : public Movie {
  public:
    FfmpegMovie(FolderItem file, int quality, std::vector<std::shared_ptr<Track>> tracks,
                std::shared_ptr<Track> sound)
        : file_(std::move(file)), tracks_(std::move(tracks)), sound_(std::move(sound)) {
        quality_ = quality;
    }

    const FolderItem& File() const override { return file_; }
    int TrackCountMBS() const override { return static_cast<int>(tracks_.size()); }

    std::shared_ptr<Track> GetTrackIndexMBS(int index) const override {
        if (index < 1 || index > TrackCountMBS()) return nullptr;
        return tracks_[static_cast<std::size_t>(index - 1)];
    }

    std::shared_ptr<Track> SoundTrack() const override { return sound_; }

    double DurationMBS() override {
        std::lock_guard lock(mutex_);
        return DurationLocked();
    }

    std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double start, double length,
                                                             int channels, int /*sampleSize*/,
                                                             double rate) override {
        if (!(start >= 0) || !(length > 0) || channels < 0 || channels > kMaxChannels ||
            !(rate >= 0) || rate > kMaxRate) {
            return std::nullopt;
        }
        std::lock_guard lock(mutex_);
        if (duration_ && start >= *duration_) return std::nullopt;
        const auto description = sound_->MediaSampleDescription(1);
        int wantChannels = channels ? channels : description->ChannelCount;
        int wantRate = static_cast<int>(std::lround(rate ? rate : description->SampleRate));
        if (wantRate <= 0) return std::nullopt;
        if (!reader_ || reader_->channels() != wantChannels || reader_->rate() != wantRate) {
            reader_ = std::make_unique<ffmpeg::SpanReader>(file_.path(), wantChannels, wantRate);
        }
        // Both ends in whole frames, so that spans read one after another join exactly.
        double end = std::min(start + length, kMaxSeconds);
        if (!(start < end)) return std::nullopt;
        auto first = static_cast<std::int64_t>(std::llround(start * wantRate));
        auto stop = static_cast<std::int64_t>(std::llround(end * wantRate));
        return reader_->Read(first, stop - first);
    }

    std::unique_ptr<AudioDecoder> OpenDecoder(int channels, int rate,
                                              std::string* reason) const override {
        return AudioDecoder::Open(file_.path(), channels, rate, reason);
    }

  private:
    static constexpr int kMaxChannels = ffmpeg::kMaxSoundChannels;
    static constexpr double kMaxRate = ffmpeg::kMaxSoundRate;
    static constexpr double kMaxSeconds = 1e9;  // keeps frame numbers in range

    double DurationLocked() {
        if (!duration_) duration_ = ffmpeg::MeasureSoundDuration(file_.path()).value_or(0.0);
        return *duration_;
    }

    FolderItem file_;
    std::vector<std::shared_ptr<Track>> tracks_;
    std::shared_ptr<Track> sound_;
    std::mutex mutex_;  // the duration and the span reader may be asked from two threads
    std::optional<double> duration_;
    std::unique_ptr<ffmpeg::SpanReader> reader_;
};

}  // namespace

std::shared_ptr<Movie> Movie::Open(const FolderItem& file, int quality, std::string* reason) {
    if (file.isNil()) {
        ffmpeg::SetReason(reason, "No file was given.");
        return nullptr;
    }
    auto container = ffmpeg::OpenContainer(file.path(), reason);
    if (!container) return nullptr;
    int soundIndex = ffmpeg::SoundStreamIndex(*container);
    if (soundIndex < 0) {
        ffmpeg::SetReason(reason, "The file has no sound.");
        return nullptr;
    }
    const AVStream& soundStream = *container->streams[soundIndex];
    if (!ffmpeg::CheckSoundFormat(*soundStream.codecpar, reason)) return nullptr;
    if (!ffmpeg::OpenStreamDecoder(soundStream, reason)) return nullptr;

    auto list = ffmpeg::ReadTracks(*container, soundIndex);
    return std::make_shared<FfmpegMovie>(file, quality, std::move(list.tracks),
                                         std::move(list.sound));
}

std::string NameExtensionMBS(const FolderItem& file) { return file.Extension(); }

}  // namespace platform
