#pragma once
// Fills a song's decoded sound (SongBuffer) so that a play from any point
// starts as soon as one from its start. Two decoders work at once, each on a
// worker thread of its own:
// - the front one decodes the song from its start to its end, as it always
//   did, and defines the sound;
// - the seeking one decodes from where the user plays (or stands, or loops,
//   or plays backwards towards) first, then the parts the front one will not
//   reach, through the song's packet index (SoundIndex).
// A decoder that reaches frames another one has written goes on over them
// without writing, as far as the check asks, and checks that it gives the
// same sound there (SoundLikeness: the same frames to a step of the stored
// 16-bit values, which the same decoding started elsewhere may round the
// other way; or where the codec draws noise from where its decoding started,
// the same frames below that noise and another draw of it); where they agree
// the one arriving stops, and the front one waits in case the song must be
// decoded again. Where they do not (a song whose packets' times leave gaps
// that its decoding does not), no more is decoded from anywhere but the
// start, and the front one writes every frame again as it gets there: from
// then on the song is its own decoding, frame for frame.
//
// Made, told and destroyed on the GUI thread; the destructor cancels both
// decoders (each stops after its current packet) and waits for them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/EngineFormat.h"
#include "platform/audio/SongBuffer.h"
#include "platform/audio/SourceReader.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/SoundIndex.h"

namespace platform::audio {

// Where the player wants the song: the frame a play starts at (or where the
// position stands), its direction, whether it plays, and the section it
// honours.
struct FillWish {
    std::int64_t frame = 0;
    int direction = 1;
    bool playing = false;
    Section section;
};

class SongFill {
  public:
    // front gives stereo at the engine rate from the song's start; index (may
    // be missing) reads the same sound from anywhere.
    SongFill(std::unique_ptr<AudioDecoder> front, std::unique_ptr<SoundIndex> index,
             std::shared_ptr<SongBuffer> song);
    ~SongFill();
    SongFill(const SongFill&) = delete;
    SongFill& operator=(const SongFill&) = delete;

    void Want(const FillWish& wish);

    // The front decoder threw: the song was cut where it did.
    bool Failed() const { return failed_.load(); }
    // What the decoders wrote stays as it is: the front one has ended, or
    // waits where it met the other's frames and found them alike. (Every
    // frame may be there before: the front decoder then still checks, and
    // may find the song to decode again.)
    bool Settled() const { return frontEnded_.load() || (frontParked_.load() && !repair_.load()); }
    // The song is decoded from its start only: it cannot be read from
    // anywhere else, or two decoders did not agree where they met. Nothing
    // while that is not decided yet.
    bool InOrderOnly() const;

    // How the decoders met: frames that agreed to the bit, or to one step,
    // or with other draws of the noise the file codes; and meetings that did
    // not agree.
    struct Joins {
        std::uint64_t exact = 0;
        std::uint64_t withinAStep = 0;
        std::uint64_t otherDraw = 0;
        std::uint64_t broken = 0;
    };
    Joins JoinCounts() const;

    // Frames a decoder compares where it reaches frames already written.
    static constexpr std::int64_t kJoinFrames = 4096;
    // The frames before a play's start that must be there for its lead-in,
    // and those after it that are decoded first.
    static constexpr std::int64_t kLeadFrames = 2 * SongBuffer::kChunkFrames;
    static constexpr std::int64_t kAheadFrames = 20 * kEngineRate;

  private:
    class Writer;
    enum class Who { Front, Seeker };

    void RunFront();
    void RunSeeker();
    // The chunk the seeking decoder should start at now; -1 for none.
    std::int64_t ChooseTarget();
    // Whether the chunk lacks frames that nobody is writing.
    bool Open(std::int64_t chunk) const;
    // Whether the chunk holds every frame of the song it covers.
    bool Whole(std::int64_t chunk) const;
    // The chunk where the song ends, or kMaxChunks while that is unknown.
    std::int64_t EndChunk() const;
    void Broke();

    std::unique_ptr<AudioDecoder> front_;
    std::unique_ptr<SoundIndex> index_;
    std::shared_ptr<SongBuffer> song_;

    mutable std::mutex mutex_;  // the wish, the chunks being written, parking
    std::condition_variable wake_;
    FillWish wish_;
    std::uint64_t wishes_ = 0;
    std::vector<std::int64_t> givenUp_;  // chunks a seeking run could do nothing for
    std::atomic<std::int64_t> frontChunk_{0};
    std::atomic<std::int64_t> seekChunk_{-1};
    std::atomic<bool> frontParked_{false};
    std::atomic<bool> frontEnded_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> seekable_{-1};  // -1 undecided, 0 no, 1 yes
    std::atomic<bool> repair_{false};
    std::atomic<bool> drawsNoise_{false};  // told before seekable_
    std::atomic<std::uint64_t> joinsExact_{0}, joinsWithinAStep_{0}, joinsOtherDraw_{0},
        joinsBroken_{0};

    std::thread frontThread_;
    std::thread seekThread_;
};

}  // namespace platform::audio
