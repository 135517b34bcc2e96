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
#include "platform/media/ContainerHeader.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/FfmpegTrack.h"
#include "platform/media/Movie.h"
#include "platform/media/SoundDuration.h"
#include "platform/media/SoundIndex.h"
#include "platform/media/SoundStream.h"
#include "platform/media/SpanReader.h"

namespace platform {

namespace {

// What Movie::Open left unused, handed to the first reader that asks for it
// (the player's decoder or the length measurement, each on its worker); the
// others open the file anew. Any thread.
class SharedOpening {
  public:
    explicit SharedOpening(ffmpeg::UnusedOpening unused) : unused_(std::move(unused)) {}
    ffmpeg::UnusedOpening Take() {
        std::lock_guard lock(mutex_);
        return std::move(unused_);
    }

  private:
    std::mutex mutex_;
    ffmpeg::UnusedOpening unused_;
};

// The sound of a movie for the player or an export, opened by its first read
// or seek: on the thread that decodes, so that opening a long song's
// container (an MP4's index, for one) never holds up the thread that makes
// the decoder. A file that cannot be opened then gives no sound.
class DecoderOpenedOnFirstRead : public AudioDecoder {
  public:
    DecoderOpenedOnFirstRead(std::filesystem::path path, int channels, int rate, double estimate,
                             std::shared_ptr<SharedOpening> opening)
        : path_(std::move(path)),
          channels_(channels),
          rate_(rate),
          estimate_(estimate),
          opening_(std::move(opening)) {}

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }
    double durationEstimate() const override { return estimate_; }
    std::size_t Read(float* out, std::size_t maxFrames) override {
        return Opened() ? stream_->Read(out, maxFrames) : 0;
    }
    bool Seek(double seconds) override { return Opened() && stream_->Seek(seconds); }

  private:
    bool Opened() {
        if (!stream_ && opening_) {
            stream_ = ffmpeg::SoundStream::Open(path_, ffmpeg::SampleKind::Float, channels_, rate_,
                                                nullptr, opening_->Take());
            opening_.reset();
        }
        return stream_ != nullptr;
    }

    const std::filesystem::path path_;
    const int channels_;
    const int rate_;
    const double estimate_;
    std::shared_ptr<SharedOpening> opening_;  // until the first read
    std::unique_ptr<ffmpeg::SoundStream> stream_;
};

// A movie's length, measured once and shared by every asker: the load on the
// GUI thread (which never waits), the player and the waveform build (which
// wait, or give up). Measured on a thread of its own when started ahead of
// the askers (the load asking for the length at once starts it), else by
// the first asker that waits, on its own thread: a waiting asker needs no
// other thread. Nothing of it, not even the check of the container's claim
// against the file's last seconds, runs on the thread of an asker that does
// not wait. Going away ends the measurement within a packet's work. The
// first measurement starts from what Movie::Open left unused, unless the
// player's decoder took it first.
class LengthMeasurement {
  public:
    LengthMeasurement(std::filesystem::path path, std::shared_ptr<SharedOpening> opening)
        : path_(std::move(path)), opening_(std::move(opening)) {}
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

    // The length when known now; otherwise the measurement starts and
    // nothing comes yet.
    std::optional<double> Known() {
        std::lock_guard lock(mutex_);
        if (!result_) StartLocked();
        return result_;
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
            lock.unlock();
            bool gaveUp = false;
            auto measured = Measure([&] {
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

    // Why the file could not be read for its length; empty when it could,
    // or until the measurement is done.
    std::string Failure() {
        std::lock_guard lock(mutex_);
        return result_ ? failure_ : std::string();
    }

  private:
    static constexpr std::chrono::milliseconds kAskEvery{5};

    // A file that cannot be read has no sound to count (nothing here but
    // for a measurement given up); why it could not be read is kept.
    std::optional<double> Measure(const std::function<bool()>& wanted) {
        std::string why;
        auto measured = ffmpeg::MeasureSoundDuration(
            path_, opening_->Take(), [&] { return !cancelled_.load() && wanted(); }, &why);
        if (!measured && !why.empty()) {
            std::lock_guard lock(mutex_);
            failure_ = std::move(why);
        }
        return measured;
    }

    void StartLocked() {
        if (started_) return;
        started_ = true;
        thread_ = std::thread([this] {
            auto measured = Measure([] { return true; });
            std::lock_guard lock(mutex_);
            // A cancelled measurement is never asked for again.
            result_ = measured.value_or(0.0);
            done_.notify_all();
        });
    }

    const std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable done_;
    const std::shared_ptr<SharedOpening> opening_;
    std::optional<double> result_;
    std::string failure_;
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
          opening_(std::make_shared<SharedOpening>(std::move(unused))),
          length_(file_.path(), opening_) {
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
    std::string UnreadableReason() override { return length_.Failure(); }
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

    // Opened by its first read, on the decoding thread: the file was found
    // readable, and its sound decodable, when the movie was opened.
    std::unique_ptr<AudioDecoder> OpenDecoder(int channels, int rate,
                                              std::string* reason) const override {
        if (channels < 0 || channels > kMaxChannels || rate < 0 || rate > kMaxRate) {
            ffmpeg::SetReason(reason, "The requested channel count or rate is not possible.");
            return nullptr;
        }
        const auto description = sound_->MediaSampleDescription(1);
        return std::make_unique<DecoderOpenedOnFirstRead>(
            file_.path(), channels ? channels : description->ChannelCount,
            rate ? rate : static_cast<int>(std::lround(description->SampleRate)),
            estimatedDuration_, opening_);
    }

    std::unique_ptr<SoundIndex> OpenIndex(int channels, int rate) const override {
        if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > kMaxRate) return nullptr;
        return std::make_unique<SoundIndex>(file_.path(), channels, rate);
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
    std::shared_ptr<SharedOpening> opening_;
    LengthMeasurement length_;
};

// Never destroyed: an opening the program's end left to itself may still
// reach it as the process exits.
std::mutex openHookMutex;
MovieOpenHook& OpenHook() {
    static auto* hook = new MovieOpenHook;
    return *hook;
}

std::shared_ptr<Movie> Opened(std::shared_ptr<Movie> movie) {
    MovieOpenHook hook;
    {
        const std::lock_guard lock(openHookMutex);
        hook = OpenHook();
    }
    return hook ? hook(std::move(movie)) : movie;
}

}  // namespace

void SetMovieOpenHook(MovieOpenHook hook) {
    const std::lock_guard lock(openHookMutex);
    OpenHook() = std::move(hook);
}

std::shared_ptr<Movie> Movie::Open(const FolderItem& file, int quality, std::string* reason) {
    if (file.isNil()) {
        ffmpeg::SetReason(reason, "No file was given.");
        return nullptr;
    }
    // Only the header where the index grows with the song: the worker that
    // reads the sound first opens the file whole.
    auto header = ffmpeg::ContainerHeader::Open(file.path(), reason);
    if (!header) return nullptr;
    const AVFormatContext& container = header->container();
    int soundIndex = ffmpeg::SoundStreamIndex(container);
    if (soundIndex < 0) {
        ffmpeg::SetReason(reason, "The file has no sound.");
        return nullptr;
    }
    const AVStream& soundStream = *container.streams[soundIndex];
    if (!ffmpeg::CheckSoundFormat(*soundStream.codecpar, reason)) return nullptr;
    ffmpeg::CodecPtr decoder = ffmpeg::OpenStreamDecoder(soundStream, reason);
    if (!decoder) return nullptr;

    const double estimate = header->EstimatedSeconds(soundStream);
    auto list = ffmpeg::ReadTracks(container, soundIndex);
    // Nothing was read from a whole container, nor given to the decoder, yet:
    // the first reader of the sound starts from them.
    ffmpeg::FormatPtr whole = header->TakeWhole();
    if (!whole) decoder.reset();
    return Opened(std::make_shared<FfmpegMovie>(
        file, quality, estimate, std::move(list.tracks), std::move(list.sound),
        ffmpeg::UnusedOpening{std::move(whole), std::move(decoder)}));
}

std::string NameExtensionMBS(const FolderItem& file) { return file.Extension(); }

}  // namespace platform
