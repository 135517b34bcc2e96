// Movies on FFmpeg: a file's tracks as read from its container, its exact
// duration and its sound as spans of 16-bit PCM.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/media/AudioDecoder.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/FfmpegTrack.h"
#include "platform/media/Movie.h"
#include "platform/media/SoundDuration.h"
#include "platform/media/SpanReader.h"

namespace platform {

namespace {

// A movie's length, measured once and shared by every asker: the load on the
// GUI thread (which never waits), the player and the waveform build (which
// wait, or give up). Measured on a thread of its own when started ahead of
// the askers, else by the first asker that waits, on its own thread: a
// waiting asker needs no other thread. Going away ends the measurement
// within a packet's work. The first measurement starts from the container
// and the decoder Movie::Open left unused.
class LengthMeasurement {
  public:
    LengthMeasurement(std::filesystem::path path, ffmpeg::UnusedOpening unused)
        : path_(std::move(path)), unused_(std::move(unused)) {}
    ~LengthMeasurement() {
        cancelled_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    LengthMeasurement(const LengthMeasurement&) = delete;
    LengthMeasurement& operator=(const LengthMeasurement&) = delete;

    void Start() {
        std::lock_guard lock(mutex_);
        StartLocked();
    }

    // The length when known now. The first ask reads the container's figure
    // (a header and the last seconds); where it does not hold, the worker
    // starts.
    std::optional<double> Known() {
        ffmpeg::FormatPtr unread;
        {
            std::lock_guard lock(mutex_);
            if (result_ || started_) return result_;
            unread = std::move(unused_.container);
        }
        std::optional<double> quick = ffmpeg::QuickSoundDuration(path_, std::move(unread));
        std::lock_guard lock(mutex_);
        if (result_ || started_) return result_;
        if (quick) {
            result_ = quick;
            started_ = true;
            return result_;
        }
        StartLocked();
        return std::nullopt;
    }

    // Nothing when stillWanted turns false first (asked between packets
    // while this asker measures, every few ms while another one does).
    std::optional<double> Wait(const std::function<bool()>& stillWanted) {
        std::unique_lock lock(mutex_);
        while (!result_) {
            if (stillWanted && !stillWanted()) return std::nullopt;
            if (started_) {
                done_.wait_for(lock, kAskEvery);
                continue;
            }
            started_ = true;
            ffmpeg::UnusedOpening unused = std::move(unused_);
            lock.unlock();
            bool gaveUp = false;
            auto measured = Measure(std::move(unused), [&] {
                if (stillWanted && !stillWanted()) gaveUp = true;
                return !gaveUp;
            });
            lock.lock();
            // An asker that gave up leaves the measurement to the next one.
            if (gaveUp) {
                started_ = false;
            } else {
                result_ = measured.value_or(0.0);
            }
            done_.notify_all();
        }
        return result_;
    }

    // The length if already measured, without starting anything.
    std::optional<double> Measured() {
        std::lock_guard lock(mutex_);
        return result_;
    }

  private:
    static constexpr std::chrono::milliseconds kAskEvery{5};

    // A file that cannot be read has no sound to count (nothing here but
    // for a measurement given up).
    std::optional<double> Measure(ffmpeg::UnusedOpening unused,
                                  const std::function<bool()>& wanted) {
        return ffmpeg::MeasureSoundDuration(path_, std::move(unused),
                                            [&] { return !cancelled_.load() && wanted(); });
    }

    void StartLocked() {
        if (started_) return;
        started_ = true;
        thread_ = std::thread([this, unused = std::move(unused_)]() mutable {
            auto measured = Measure(std::move(unused), [] { return true; });
            std::lock_guard lock(mutex_);
            // A cancelled measurement is never asked for again.
            result_ = measured.value_or(0.0);
            done_.notify_all();
        });
    }

    const std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable done_;
    ffmpeg::UnusedOpening unused_;  // until a measurement takes it
    std::optional<double> result_;
    bool started_ = false;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

class FfmpegMovie : public Movie {
  public:
    FfmpegMovie(FolderItem file, int quality, double estimatedDuration,
                std::vector<std::shared_ptr<Track>> tracks, std::shared_ptr<Track> sound,
                ffmpeg::UnusedOpening unused)
        : file_(std::move(file)),
          tracks_(std::move(tracks)),
          sound_(std::move(sound)),
          length_(file_.path(), std::move(unused)) {
        quality_ = quality;
        estimatedDuration_ = estimatedDuration;
    }

    const FolderItem& File() const override { return file_; }
    int TrackCountMBS() const override { return static_cast<int>(tracks_.size()); }

    std::shared_ptr<Track> GetTrackIndexMBS(int index) const override {
        if (index < 1 || index > TrackCountMBS()) return nullptr;
        return tracks_[static_cast<std::size_t>(index - 1)];
    }

    std::shared_ptr<Track> SoundTrack() const override { return sound_; }

    double DurationMBS() override { return length_.Wait({}).value_or(0.0); }
    std::optional<double> DurationMBS(const std::function<bool()>& stillWanted) override {
        return length_.Wait(stillWanted);
    }
    std::optional<double> KnownDurationMBS() override { return length_.Known(); }
    void StartDurationMBS() override { length_.Start(); }

    std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double start, double length,
                                                             int channels, int /*sampleSize*/,
                                                             double rate) override {
        if (!(start >= 0) || !(length > 0) || channels < 0 || channels > kMaxChannels ||
            !(rate >= 0) || rate > kMaxRate) {
            return std::nullopt;
        }
        const std::optional<double> duration = length_.Measured();
        std::lock_guard lock(mutex_);
        if (duration && start >= *duration) return std::nullopt;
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

    FolderItem file_;
    std::vector<std::shared_ptr<Track>> tracks_;
    std::shared_ptr<Track> sound_;
    std::mutex mutex_;  // the span reader may be asked from two threads
    std::unique_ptr<ffmpeg::SpanReader> reader_;
    LengthMeasurement length_;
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
    ffmpeg::CodecPtr decoder = ffmpeg::OpenStreamDecoder(soundStream, reason);
    if (!decoder) return nullptr;

    const double estimate = ffmpeg::EstimatedSeconds(*container, soundStream);
    auto list = ffmpeg::ReadTracks(*container, soundIndex);
    // Nothing was read from the container, nor given to the decoder, yet: the
    // length measurement starts from them.
    return std::make_shared<FfmpegMovie>(
        file, quality, estimate, std::move(list.tracks), std::move(list.sound),
        ffmpeg::UnusedOpening{std::move(container), std::move(decoder)});
}

std::string NameExtensionMBS(const FolderItem& file) { return file.Extension(); }

}  // namespace platform
