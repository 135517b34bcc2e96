#pragma once
// The song player that the main window holds as MoviePlayer1: plays a movie's
// sound at any tempo (Rate, negative backwards) and pitch (the movie's
// PitchMBS, in cents) without one changing the other, with the volume and the
// sound track's bass, treble and balance, and feeds the track's level meter.
//
// Loading decodes the song into memory on worker threads (SongFill), from its
// start and from wherever the player is told to play or stand; playback can
// start as soon as the frames there are in. A feeder thread starts each play and
// renders its first blocks into a lock-free ring; then the device callback
// renders the rest as it needs it, so that nothing is buffered ahead of the
// device (see Feeder). Offline, the same chain renders on the caller's
// thread into the ring (tests, benchmarks).
//
// All members are called on the GUI thread, and the Stopped signal (the
// player's Stop event) is delivered there:
// - after every Stop(), also when the player already stands still (a caller
//   that flags its own stop then always sees the flag cleared by the event);
// - when the song reaches its end, or its start when playing backwards;
// - after a Play() that no sound device takes (none opens): the play ends
//   at once.
// Setting the movie or unloading raises no event.
//
// Play() standing at the end of the song starts again from its start, and
// backwards at the start from the end. Setting the rate while stopped never
// starts playback.
//
// Play-marks mode: with PlaySelectionMBS on, the feeder honours the selection
// to the frame. With LoopSelection on it wraps from the selection's end to its
// start (5 ms crossfade, the loop exactly as long as the selection); without
// it the play holds in silence at the selection's end and Position reads
// exactly SelStart + SelLength, so the loop driver can act without any sound
// past the mark.

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/EngineShared.h"
#include "platform/audio/Feeder.h"
#include "platform/audio/FeederInbox.h"
#include "platform/audio/PlaybackConsumer.h"
#include "platform/audio/SongBuffer.h"
#include "platform/media/Movie.h"

namespace platform {

namespace audio {
class SongFill;
class SoundOutput;
}  // namespace audio

class MoviePlayer : public QObject {
    Q_OBJECT

  public:
    enum class Output {
        Device,   // plays through SDL (to the clock where there is no sound card)
        Offline,  // no device: RenderOffline() pulls the sound
    };

    explicit MoviePlayer(Output output = Output::Device, QObject* parent = nullptr);
    ~MoviePlayer() override;

    // Loads a movie (nullptr unloads): stops playing without an event, starts
    // decoding its sound, puts the position at 0 and selects the whole song.
    // False, with a reason, when its sound cannot be decoded; the player is
    // then empty.
    bool SetMovie(std::shared_ptr<platform::Movie> movie, std::string* reason = nullptr);
    // The loaded movie; nothing while none is loaded.
    const std::shared_ptr<platform::Movie>& Movie() const { return movie_; }
    // Playable without waiting: the first second is decoded (or all of it).
    bool IsReady() const;
    // Every frame is decoded, and stays as it is (see SongFill::Settled).
    bool IsFullyDecoded() const;
    // Playing, but the sound where it plays has not been decoded for a
    // while (kWaitShownAfter): the song is still being read there.
    bool IsWaitingForSound() const;
    static constexpr std::chrono::milliseconds kWaitShownAfter{300};
    // The song's decoding and its decoded sound, while a song is loaded
    // (tests and benchmarks look at how its decoders met, and what they made).
    const audio::SongFill* Fill() const { return fill_.get(); }
    const audio::SongBuffer* Song() const { return song_.get(); }

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }

    // Seconds, within [0, Duration()]; while playing, the position of the
    // sound being heard (the stretcher's delay and the buffered sound
    // accounted for), never stepping back against the play direction.
    double Position() const;
    void SetPosition(double seconds);
    // Seconds: where a decoder met the song's end, else its measured length
    // once told (SetMeasuredLength), else the container's estimate (never
    // less than what is decoded).
    double Duration() const;
    // The song's measured length (the movie's measurement, once the program
    // has it): the song's length until a decoder meets its end. GUI thread.
    void SetMeasuredLength(double seconds);

    // The selection, always within the song: once the decode shows the song
    // shorter than its estimate, a selection of the whole song becomes the
    // whole song again, and any other is cut at the end.
    double SelStart() const;
    void SetSelStart(double seconds);
    double SelLength() const;
    void SetSelLength(double seconds);
    // Start and length in one step, so the feeder never takes a section made
    // of the new start and the old length.
    void SetSelection(double start, double length);
    void SelectAllMBS();
    bool PlaySelectionMBS() const { return playSelection_; }
    void SetPlaySelectionMBS(bool on);
    bool LoopSelection() const { return loopSelection_; }
    void SetLoopSelection(bool on);
    // Whether the engine itself wraps at the selection's end: play-marks
    // mode, LoopSelection on and a selection long enough to loop (10 ms).
    // Shorter ones are played through, and the loop driver seeks instead.
    bool WrapsSelection() const;

    // Tempo as a rate: 1.0 normal, negative backwards (0.2 .. 2.0 in use;
    // the stretcher is given magnitudes within 0.1 .. 10, and the movie's
    // pitch within -2400 .. 2400 cents). Changing the direction while playing
    // starts again, backwards or forwards, from the position heard.
    double Rate() const { return rate_; }
    void SetRate(double rate);
    int Volume() const { return volume_; }  // 0 .. 256
    void SetVolume(int volume);

    // Offline output only: the next frames as the device would get them,
    // interleaved stereo at the engine rate (44.1 kHz). Waits for the decode
    // where it has to.
    void RenderOffline(float* interleaved, std::size_t frames);
    // Device output: whether a device (real, or the clock) is open.
    bool HasOutputDevice() const;
    // Device output: whether it takes sound now; it pauses a second after
    // the last play ends.
    bool IsOutputRunning() const;
    // Device output: lets the sound output go as the program closes: stops
    // playing (without an event), ends the feeder thread and closes the
    // device with SDL's thread. A later play opens them again.
    void CloseOutput();
    // Seconds of sound rendered but not heard yet: the ring, and the
    // device's buffers. A change of tempo or pitch is heard this much later
    // on top of the stretcher's own delay.
    double BufferedSeconds() const;
    // Device buffers so far that the sound did not reach in time (the ring
    // ran dry in the middle of a play).
    std::uint64_t Underruns() const { return shared_.underruns.load(); }

  signals:
    // The player's Stop event.
    void Stopped();

  private:
    void StartEpoch(double startSeconds, int direction);
    void EndEpoch();
    void Post(bool running, double startSeconds, int direction);
    void SendSection();
    // Tells the song's decoding where the player wants it.
    void Wish(double startSeconds, bool playing);
    audio::Section CurrentSection() const;
    double HeardPosition() const;
    double HeldMark() const;
    void ReportEnd();
    void OnEnded(std::uint64_t epoch);
    void FeederLoop();
    // Device output: the feeder thread runs (started by the first play).
    void EnsureFeeder();
    void StopFeeder();
    void EnsureDevice();
    // Device output: whether the device is open (tried twice).
    bool OpenDevice();
    void RefusePlay(double atSeconds);
    // The decode is complete (seen by the first Duration() after it):
    // positions and the selection follow the true length.
    void OnDecoded();
    void ClearLevels();

    const Output output_;
    std::shared_ptr<platform::Movie> movie_;
    std::shared_ptr<TrackSoundControls> track_;
    std::shared_ptr<audio::SongBuffer> song_;
    std::unique_ptr<audio::SongFill> fill_;
    double durationEstimate_ = 0;
    // Where the song's length comes from; OnDecoded runs as it gets truer.
    enum class LengthFrom { Estimate, Measurement, End };
    mutable LengthFrom lengthFrom_ = LengthFrom::Estimate;
    std::optional<double> measured_;  // SetMeasuredLength

    bool playing_ = false;
    double stoppedAt_ = 0;
    double epochStart_ = 0;
    int direction_ = 1;
    double selStart_ = 0, selLength_ = 0;
    bool playSelection_ = false, loopSelection_ = false;
    bool selectedAll_ = true;  // the selection is the whole song (SelectAllMBS)
    // The playhead last shown, for keeping it from stepping back.
    struct Shown {
        std::uint64_t epoch = 0;
        std::uint64_t anchor = 0;
        double travel = 0;
    };
    mutable Shown shown_;
    double rate_ = 1.0;
    int volume_ = 256;

    audio::EngineShared shared_;
    audio::FeederInbox inbox_;
    audio::PlaybackConsumer consumer_;
    audio::Feeder feeder_;
    std::uint64_t reportedEnd_ = 0;  // the feeder's side (thread or offline caller)

    // Device output: the device and the feeder thread.
    std::mutex deviceMutex_;
    std::unique_ptr<audio::SoundOutput> device_;
    std::condition_variable wake_;
    bool quit_ = false;           // under deviceMutex_
    bool wakeRequested_ = false;  // under deviceMutex_
    std::thread feederThread_;
};

}  // namespace platform
