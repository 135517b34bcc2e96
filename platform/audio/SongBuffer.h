#pragma once
// A song's sound decoded, filled in chunks by the decoders of the song's fill
// (SongFill) while a reader (the feeder, or an offline render) already plays
// what is there: from the song's start on, and from wherever the user plays.
// Stereo 16-bit at the engine rate: five minutes take about 53 MB, two hours
// 1.3 GB, kept in scratch memory (an unnamed temporary file mapped in), not
// in the program's anonymous memory. Only the chunks being written and read
// stay resident; the system keeps the rest in its file cache.
//
// Each chunk is written by one thread at a time, from its start on; the
// writer publishes the chunk's frame count with release order, and a reader
// only touches frames below the count it loaded with acquire order, so it
// never sees a frame being written. A chunk written anew (Replace) goes to a
// block of its own, published as a whole: a reader still in the old block
// reads what was there. Readers never lock; writers share a lock only to
// make blocks.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/files/ScratchMemory.h"

namespace platform::audio {

class SongBuffer {
  public:
    // Songs longer than this (about 27 hours) are cut here.
    static constexpr std::int64_t kChunkFrames = 1 << 14;
    static constexpr std::int64_t kMaxChunks = 1 << 18;
    static constexpr std::int64_t kMaxFrames = kChunkFrames * kMaxChunks;

    SongBuffer();
    ~SongBuffer();
    SongBuffer(const SongBuffer&) = delete;
    SongBuffer& operator=(const SongBuffer&) = delete;

    // Whether a song of this many frames can be kept (cut at the longest
    // kept): scratch memory has room for it now. Any thread, before writing.
    bool CanHold(std::int64_t frames) const;
    // Why not, when it cannot: which temporary folder, and what is wrong
    // with it.
    std::string NoRoomReason() const;

    // Writer side. Interleaved stereo floats, -1..1, appended to the chunk
    // at its frame count (frames within the chunk). False when no scratch
    // memory is left for the chunk.
    bool Write(std::int64_t chunk, const float* interleaved, std::int64_t frames);
    // The chunk's frames anew from its start, in a block of their own; at
    // least as many as it holds.
    bool Replace(std::int64_t chunk, const float* interleaved, std::int64_t frames);
    // The chunk's stored 16-bit values of frames frames from frame offset on
    // (interleaved); the frames must be there.
    void Stored(std::int64_t chunk, std::int64_t offset, std::int64_t frames,
                std::int16_t* out) const;
    // The song has this many frames (a decoding met its end).
    void SetEnd(std::int64_t frames);
    // One writer filling the song in order from its start (an offline render,
    // a test): frames appended after the frames there from the start; false
    // when the song is cut here (longer than we keep, or no scratch memory
    // left). MarkComplete ends the song after the frames there from the start.
    bool Append(const float* interleaved, std::int64_t frames);
    void MarkComplete();

    // Reader side: one thread at a time reads frames; any thread may ask for
    // the counts.
    // Frames of the chunk there, from its start.
    std::int64_t Filled(std::int64_t chunk) const;
    // Frames there one after another from frame on (none when frame itself
    // is not), at most most.
    std::int64_t ThereFrom(std::int64_t frame, std::int64_t most) const;
    // Frames there one after another just before frame, at most most.
    std::int64_t ThereBefore(std::int64_t frame, std::int64_t most) const;
    // Frames there one after another from the song's start.
    std::int64_t DecodedFrames() const { return prefix_.load(std::memory_order_acquire); }
    // The song's frame count, once a decoding met its end.
    std::optional<std::int64_t> End() const {
        const std::int64_t end = end_.load(std::memory_order_acquire);
        if (end < 0) return std::nullopt;
        return end;
    }
    // Every frame of the song is there.
    bool IsComplete() const { return complete_.load(std::memory_order_acquire); }
    // Frames [first, first + count) as planar floats; each must be there.
    void Read(std::int64_t first, std::int64_t count, float* left, float* right) const;

    // Where the reader is: told by the reader (lock-free), asked by the
    // song's fill.
    void NoteReader(std::int64_t frame) const {
        readerFrame_.store(frame, std::memory_order_relaxed);
    }
    std::int64_t ReaderFrame() const { return readerFrame_.load(std::memory_order_relaxed); }

  private:
    // A chunk's block, and whether it is the scratch file's (only those
    // leave resident memory) in its lowest bit: blocks are whole pages.
    using BlockWord = std::uintptr_t;
    static constexpr BlockWord kFromFile = 1;
    struct Chunk {
        std::atomic<BlockWord> block{0};
        std::atomic<std::int64_t> filled{0};
    };
    static std::int16_t* Data(BlockWord block) {
        return reinterpret_cast<std::int16_t*>(block & ~kFromFile);
    }
    // Chunks are kept in pages made as the chunks are first written.
    static constexpr std::int64_t kPageChunks = 1024;
    static constexpr std::int64_t kPages = kMaxChunks / kPageChunks;

    const Chunk* Find(std::int64_t chunk) const;
    Chunk* Make(std::int64_t chunk);
    BlockWord NewBlock();
    void Advance();
    void ReleaseChunk(const Chunk& chunk) const;

    ScratchMemory memory_;
    std::array<std::atomic<Chunk*>, kPages> pages_{};
    std::mutex writers_;  // blocks, pages and the count from the start
    std::atomic<std::int64_t> prefix_{0};
    std::atomic<std::int64_t> end_{-1};
    std::atomic<bool> complete_{false};
    mutable std::atomic<std::int64_t> readerFrame_{0};
    // The chunk the reader was last in; it is released when the reader
    // leaves it for another.
    mutable std::int64_t readChunk_ = -1;
};

}  // namespace platform::audio
