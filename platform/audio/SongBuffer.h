#pragma once
// A song's sound decoded, filled progressively by one writer (the decode
// worker) while a reader (the feeder, or an offline render) already plays
// what is there. Stereo 16-bit at the engine rate: five minutes take about
// 53 MB, two hours 1.3 GB, kept in scratch memory (an unnamed temporary file
// mapped in), not in the program's anonymous memory. Only the chunk being
// written and the one being read stay resident; the system keeps the rest
// in its file cache.
//
// Lock-free: the writer fills whole chunks and publishes the decoded frame
// count with release order; a reader only touches frames below the count it
// loaded with acquire order, so it never sees a chunk being written.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/ScratchMemory.h"

namespace platform::audio {

class SongBuffer {
  public:
    // Songs longer than this (about 27 hours) are cut here.
    static constexpr std::int64_t kChunkFrames = 1 << 16;
    static constexpr std::int64_t kMaxChunks = 1 << 16;

    SongBuffer();

    // Whether a song of this many frames can be kept (cut at the longest
    // kept): scratch memory has room for it now. Any thread, before writing.
    bool CanHold(std::int64_t frames) const;
    // Why not, when it cannot: which temporary folder, and what is wrong
    // with it.
    std::string NoRoomReason() const;

    // Writer side (one thread). Interleaved stereo floats, -1..1. False when
    // the song is cut here: longer than we keep, or no scratch memory left.
    bool Append(const float* interleaved, std::int64_t frames);
    // No more frames will come: the song is whole (or cut short by an error).
    void MarkComplete();

    // Reader side (one thread at a time reads frames; any thread may ask for
    // the counts).
    std::int64_t DecodedFrames() const { return decoded_.load(std::memory_order_acquire); }
    bool IsComplete() const { return complete_.load(std::memory_order_acquire); }
    // Frames [first, first + count) as planar floats; the range must lie
    // below DecodedFrames().
    void Read(std::int64_t first, std::int64_t count, float* left, float* right) const;

  private:
    void ReleaseChunk(std::int64_t chunk) const;

    ScratchMemory memory_;
    std::vector<std::int16_t*> chunks_;
    // Whether each chunk is the scratch file's (only those leave resident
    // memory); written with the chunk, before its frames are published.
    std::vector<std::uint8_t> fromFile_;
    std::int64_t written_ = 0;  // writer's own count
    std::atomic<std::int64_t> decoded_{0};
    std::atomic<bool> complete_{false};
    // The chunk the reader was last in; it is released when the reader
    // leaves it for another.
    mutable std::int64_t readChunk_ = -1;
};

}  // namespace platform::audio
