#pragma once
// A song's sound decoded from any frame on, sample for sample as one decoding
// of the whole song from its start gives it (AudioDecoder, at the same
// channels and rate; where the file codes noise that its decoder draws,
// another draw of that noise): what lets the player fill its decoded sound
// from where the user plays rather than only from the start.
//
// The song's packets are read in order on a thread of the index's own, as
// fast as the file gives them, and kept with their times (SoundPackets): a
// run that starts far in waits only for the packets before its frame, then
// starts its decoder a few packets early (and its resampler on a frame where
// its phase is that of the whole decoding), so that both have settled when
// the frame comes. Only songs whose decoders settle so are read from any
// frame: Seekable checks it once, by decoding the same frames a few seconds
// in from the song's start and from two later starts and comparing them as
// sound (SoundLikeness); a song that opens with
// silence of its own, whose packets carry no times, come out of order or
// leave gaps that the decoding does not, or whose decoder remembers more, is
// read from its start only (every run from anywhere else is refused). A gap
// further in is found where two decoders meet (SongFill).
//
// The index is made and destroyed on any thread (the destructor stops the
// reading within a packet's work and waits for it); a run is used by one
// thread at a time, and several runs may read at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

namespace ffmpeg {
struct SoundIndexState;
}

class SoundIndex {
  public:
    // The sound delivered as interleaved floats of channels channels at rate.
    SoundIndex(std::filesystem::path path, int channels, int rate);
    ~SoundIndex();
    SoundIndex(const SoundIndex&) = delete;
    SoundIndex& operator=(const SoundIndex&) = delete;

    // Frames [first, ...) of the sound, decoded on the caller's thread.
    class Run {
      public:
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        // Up to maxFrames frames into out; 0 at the sound's end, when the run
        // failed (Failed), or when stillWanted turned false.
        std::size_t Read(float* out, std::size_t maxFrames);
        // The frame the next Read gives first.
        std::int64_t Position() const;
        // The run ended at the sound's end (the last Read gave its last frame).
        bool AtEnd() const;
        // Where the sound ends, once the run met its end: before the run's
        // first frame when the sound ends there.
        std::int64_t EndFrame() const;
        // The frames could not be placed exactly (a gap in the packets' times,
        // a decoder that gave up, the packets' reading stopped short).
        bool Failed() const;

        // The decoder, converter and their state (of this file's own).
        struct Decoding;
        explicit Run(std::unique_ptr<Decoding> decoding);

      private:
        std::unique_ptr<Decoding> decoding_;
    };

    // Stops the packets' reading: every run waiting for packets ends, and
    // later runs give nothing beyond the packets read. Any thread.
    void Stop();

    // Whether runs can start anywhere in the song; decides it once (the
    // packets of the first seconds read, those seconds decoded), nothing
    // when stillWanted turns false first. Any thread.
    std::optional<bool> Seekable(const std::function<bool()>& stillWanted);
    // The decision, without waiting for it: nothing until it is made.
    std::optional<bool> SeekableNow() const;
    // Whether two decodings of its frames may differ by their draws of the
    // noise the file codes (SoundLikeness); told once Seekable has decided.
    bool DrawsNoise() const;

    // A run from frame first (not below 0); nothing when the song is not
    // seekable, or stillWanted turned false while the index was waited for.
    // stillWanted is asked between packets for as long as the run lives.
    std::unique_ptr<Run> RunFrom(std::int64_t first, std::function<bool()> stillWanted);

    // Frames decoded by each run at its start to let the resampler settle
    // where it must resample (the decoder's own settling comes on top).
    static constexpr std::int64_t kResamplerSettleFrames = 2048;
    // Frames compared where two starts are checked to agree.
    static constexpr std::int64_t kCheckFrames = 4096;

  private:
    std::shared_ptr<ffmpeg::SoundIndexState> state_;
};

}  // namespace platform
