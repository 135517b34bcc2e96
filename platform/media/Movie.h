#pragma once
// Songs as movies: any audio or video file that FFmpeg reads, seen through
// our own types. Nothing above platform/ sees FFmpeg.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FolderItem.h"
#include "platform/media/SoundIndex.h"

namespace platform {

class AudioDecoder;

// The format of a track's sound as stored in the file.
struct SoundSampleDescription {
    int ChannelCount = 0;
    // Bits per sample: PCM's and a lossless codec's own (16, 24 ...); lossy
    // codecs give the size of their decoded samples (32 for float).
    int SampleSize = 0;
    double SampleRate = 0;  // Hz
};

// Settings and readings that a sound track shares with the sound engine that
// plays it: tone and balance are set from the GUI thread and read by the
// engine; the levels are measured by the engine (before volume and balance)
// and read by the level meter. Lock-free on both sides.
struct TrackSoundControls {
    std::atomic<int> bass{0};     // -255 .. 255
    std::atomic<int> treble{0};   // -255 .. 255
    std::atomic<int> balance{0};  // -128 full left .. 127 full right
    std::atomic<bool> meteringEnabled{false};
    std::atomic<int> levelLeft{0};  // 0 .. 256
    std::atomic<int> levelRight{0};
};

// A sound or video stream of a movie. Pictures attached to a song (cover art),
// subtitles, data and attachments are no tracks.
class Track {
  public:
    virtual ~Track() = default;
    virtual std::string MediaType() const = 0;  // "soun" or "vide"
    virtual int MediaSampleDescriptionCount() const = 0;
    // 1-based; nothing for an index out of range or a track that is not sound.
    virtual std::optional<SoundSampleDescription> MediaSampleDescription(int index) const = 0;

    // Sound tracks only (other tracks keep the values and play nothing).
    int SoundBass() const { return controls_->bass.load(); }
    void SetSoundBass(int v) { controls_->bass.store(v); }
    int SoundTreble() const { return controls_->treble.load(); }
    void SetSoundTreble(int v) { controls_->treble.store(v); }
    int SoundBalance() const { return controls_->balance.load(); }
    void SetSoundBalance(int v) { controls_->balance.store(v); }
    bool SoundLevelMeteringEnabled() const { return controls_->meteringEnabled.load(); }
    void SetSoundLevelMeteringEnabled(bool on) { controls_->meteringEnabled.store(on); }
    // Channel count, left and right level now (256 is full level).
    void SoundLevelMeterInfo(int& channels, int& left, int& right) const;
    // 0 after a good call; non-zero when the last call had nothing to give.
    int Lasterror() const { return lastError_; }

    const std::shared_ptr<TrackSoundControls>& soundControls() const { return controls_; }

  protected:
    std::shared_ptr<TrackSoundControls> controls_ = std::make_shared<TrackSoundControls>();
    mutable int lastError_ = 0;
    int channels_ = 0;
};

// A song opened for playing and reading. Made only through Movie::Open.
class Movie {
  public:
    virtual ~Movie() = default;

    // Opens file as a movie with pitch-preserving rate changes and the given
    // render quality (0, 32, 64, 96 or 127). Nothing, with a reason, for a file
    // that FFmpeg cannot open or that has no sound. Reads the file's header,
    // or opens it whole inside FFmpeg, which nothing cancels: never on the
    // GUI thread (a load opens its song on a worker of its own).
    static std::shared_ptr<Movie> Open(const FolderItem& file, int quality = 127,
                                       std::string* reason = nullptr);

    virtual const FolderItem& File() const = 0;
    int Quality() const { return quality_; }

    virtual int TrackCountMBS() const = 0;
    // 1-based, in the order of the file's streams; nothing out of range.
    virtual std::shared_ptr<Track> GetTrackIndexMBS(int index) const = 0;
    // The first sound track (the one the engine plays).
    virtual std::shared_ptr<Track> SoundTrack() const = 0;

    // Seconds of sound, as decoded (every reader of the movie gives the same
    // samples, the encoder's delay and padding left out where the file tells
    // them): the container's figure where it holds, otherwise the packets'
    // durations added up, and decoded only where the packets carry none;
    // counted in samples and turned into seconds once. Measured once for the movie: on a worker
    // thread of its own once started (StartDurationMBS, KnownDurationMBS), else by the first caller
    // that asks, on its own thread. This waits for it (a fraction of a second on a long song):
    // never on the GUI thread.
    virtual double DurationMBS() = 0;
    // The same, but gives up (nothing) as soon as stillWanted turns false.
    virtual std::optional<double> DurationMBS(const std::function<bool()>& stillWanted) {
        if (stillWanted && !stillWanted()) return std::nullopt;
        return DurationMBS();
    }
    // The measured length once the measurement is done; otherwise starts it
    // (on its worker: even the check of the container's figure against the
    // file's last seconds) and gives nothing. Reads nothing of the file:
    // GUI thread.
    virtual std::optional<double> KnownDurationMBS() { return DurationMBS(); }
    // Starts the measurement, if it has not started, without waiting for it.
    virtual void StartDurationMBS() {}
    // Why the measured length is 0 when the file could not be read for the
    // measurement (damage that only a reading of the whole file finds);
    // empty for a file read whole that holds no sound, and until the
    // measurement is done. Never waits: GUI thread.
    virtual std::string UnreadableReason() { return {}; }
    // The container's idea of the length as read when the movie was opened:
    // exact for many files, an estimate from the bit rate for some, 0 when
    // the container gives none. Never waits: GUI thread.
    double EstimatedDurationMBS() const { return estimatedDuration_; }

    // Interleaved signed 16-bit PCM of [start, start + length) seconds at the
    // requested channels and rate (0 keeps the song's own), nothing at or past
    // the end or for a request of nothing. The data is 16-bit whatever
    // sampleSize asks. Span ends are whole frames (start x rate rounded), so
    // spans read one after another join exactly. Reading span after span in
    // order neither seeks back nor decodes anything twice; asking again for
    // (part of) the last span is served from it. DurationMBS and this may be
    // called from different threads.
    virtual std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double start, double length,
                                                                     int channels, int sampleSize,
                                                                     double rate) = 0;

    // A fresh decoder over this movie's sound (for the engine and exports).
    // It opens the file on its first read, on the thread that decodes.
    virtual std::unique_ptr<AudioDecoder> OpenDecoder(int channels, int rate,
                                                      std::string* reason = nullptr) const = 0;

    // This movie's sound read from any frame on, as OpenDecoder gives it from
    // the start (see SoundIndex); nothing where the sound can be read in
    // order only. It reads the file on a thread of its own.
    virtual std::unique_ptr<SoundIndex> OpenIndex(int /*channels*/, int /*rate*/) const {
        return nullptr;
    }

    // Pitch shift in cents, effective at once, playing or not.
    double PitchMBS() const { return pitchCents_->load(); }
    void SetPitchMBS(double cents) { pitchCents_->store(cents); }
    const std::shared_ptr<std::atomic<double>>& pitchControl() const { return pitchCents_; }

  protected:
    int quality_ = 127;
    double estimatedDuration_ = 0;
    std::shared_ptr<std::atomic<double>> pitchCents_ = std::make_shared<std::atomic<double>>(0.0);
};

// Tests stand in for the movies the program opens (a song whose measured
// length arrives at a moment the test chooses): while a hook is set,
// Movie::Open hands it each movie it opened and gives what it returns. An
// empty hook gives the movies as opened. Any thread.
using MovieOpenHook = std::function<std::shared_ptr<Movie>(std::shared_ptr<Movie>)>;
void SetMovieOpenHook(MovieOpenHook hook);

// The extension of a file's name without the dot ("mp3"); empty when none.
std::string NameExtensionMBS(const FolderItem& file);

}  // namespace platform
