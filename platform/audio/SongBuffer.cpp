/*
 * Keeps a song's decoded stereo sound as 16-bit samples in chunks of kChunkFrames frames, each
 * chunk's samples in a block from scratch memory, found through a table of pages of 1024 chunks
 * that are made as they are first written. Writers fill a chunk from its start (Write, Append) or
 * anew in a fresh block (Replace), publishing its frame count with release order. Advance, under
 * the writers' lock, moves the count of frames there from the song's start and marks the song
 * complete once that count reaches the end. Readers never lock: they find chunks with acquire
 * loads, count the frames there one after another (ThereFrom, ThereBefore) and read them as planar
 * floats.
 */
#include "platform/audio/SongBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/media/AudioDecoder.h"

namespace platform::audio {

namespace {

// Maps the stored range -32768..32767 to -1 up to just under 1; 16384 reads as 0.5.
constexpr float kToFloat = 1.0f / 32768.0f;
// 16384 frames × 2 channels × 2 bytes = 65536 bytes a chunk.
constexpr std::size_t kChunkBytes = SongBuffer::kChunkFrames * 2 * sizeof(std::int16_t);

}  // namespace

SongBuffer::SongBuffer() = default;

SongBuffer::~SongBuffer() {
    // Only the page arrays are freed here; the blocks came from memory_.
    for (std::atomic<Chunk*>& page : pages_) delete[] page.load();
}

bool SongBuffer::CanHold(std::int64_t frames) const {
    // A negative count takes no room, and a longer song is judged at the length kept; each frame
    // takes 4 bytes.
    const std::int64_t kept = std::clamp<std::int64_t>(frames, 0, kMaxFrames);
    return memory_.CanHold(static_cast<std::uint64_t>(kept) * 2 * sizeof(std::int16_t));
}

std::string SongBuffer::NoRoomReason() const {
    const ScratchRoom room = memory_.Room();
    const std::string where = "in the temporary folder " + room.folder.string() + ": ";
    if (room.openError != 0) {
        return where + "it cannot be written (" + std::system_category().message(room.openError) +
               ")";
    }
    // An open error is reported first, then a file size limit, then free space; >> 20 gives whole
    // MB, so 1572864 bytes read as 1 MB.
    if (room.sizeLimitBytes) {
        return where + "this program may make no file there larger than " +
               std::to_string(*room.sizeLimitBytes >> 20) + " MB (its file size limit)";
    }
    return where + "it is full (" + std::to_string(room.freeBytes >> 20) + " MB free)";
}

const SongBuffer::Chunk* SongBuffer::Find(std::int64_t chunk) const {
    // Chunk 2500 is entry 452 of page 2; a page not made yet gives nullptr, which Filled reads as
    // 0 frames.
    if (chunk < 0 || chunk >= kMaxChunks) return nullptr;
    const Chunk* page =
        pages_[static_cast<std::size_t>(chunk / kPageChunks)].load(std::memory_order_acquire);
    return page ? &page[chunk % kPageChunks] : nullptr;
}

SongBuffer::Chunk* SongBuffer::Make(std::int64_t chunk) {
    if (chunk < 0 || chunk >= kMaxChunks) return nullptr;
    std::atomic<Chunk*>& page = pages_[static_cast<std::size_t>(chunk / kPageChunks)];
    Chunk* chunks = page.load(std::memory_order_acquire);
    // The load is checked again under the lock so that two writers reaching a new page together
    // make it once; the release store lets Find's acquire load see the chunks' zeroed fields.
    if (!chunks) {
        std::lock_guard lock(writers_);
        chunks = page.load(std::memory_order_acquire);
        if (!chunks) {
            chunks = new (std::nothrow) Chunk[kPageChunks];
            if (!chunks) return nullptr;
            page.store(chunks, std::memory_order_release);
        }
    }
    return &chunks[chunk % kPageChunks];
}

SongBuffer::BlockWord SongBuffer::NewBlock() {
    std::lock_guard lock(writers_);
    bool fromFile = false;
    const std::uint8_t* block = memory_.NewBlock(kChunkBytes, &fromFile);
    if (!block) return 0;
    // Blocks are whole pages, so the lowest bit is free for the flag; 0 stands for no block.
    return reinterpret_cast<BlockWord>(block) | (fromFile ? kFromFile : 0);
}

std::int64_t SongBuffer::Filled(std::int64_t chunk) const {
    const Chunk* c = Find(chunk);
    return c ? c->filled.load(std::memory_order_acquire) : 0;
}

bool SongBuffer::Write(std::int64_t chunk, const float* interleaved, std::int64_t frames) {
    Chunk* c = Make(chunk);
    if (!c) return false;
    BlockWord block = c->block.load(std::memory_order_relaxed);
    if (!block) {
        block = NewBlock();
        if (!block) return false;
        c->block.store(block, std::memory_order_release);
    }
    std::int16_t* data = Data(block);
    const std::int64_t offset = c->filled.load(std::memory_order_relaxed);
    // Frames beyond the chunk's room are dropped: at offset 16000, 1000 frames write only 384.
    const std::int64_t n = std::clamp<std::int64_t>(frames, 0, kChunkFrames - offset);
    std::int16_t* dst = data + offset * 2;
    for (std::int64_t i = 0; i < n * 2; ++i) dst[i] = StoredSample(interleaved[i]);
    c->filled.store(offset + n, std::memory_order_release);
    if (offset + n == kChunkFrames) ReleaseChunk(*c);  // filled
    // Only a write into the chunk holding the count from the start can move it; Advance then walks
    // on through chunks already filled further on.
    if (chunk == prefix_.load(std::memory_order_relaxed) / kChunkFrames) Advance();
    return true;
}

bool SongBuffer::Replace(std::int64_t chunk, const float* interleaved, std::int64_t frames) {
    Chunk* c = Make(chunk);
    if (!c) return false;
    const BlockWord block = NewBlock();
    if (!block) return false;
    std::int16_t* data = Data(block);
    const std::int64_t n = std::clamp<std::int64_t>(frames, 0, kChunkFrames);
    for (std::int64_t i = 0; i < n * 2; ++i) data[i] = StoredSample(interleaved[i]);
    // The block first: a reader that sees the new count reads the new block.
    c->block.store(block, std::memory_order_release);
    // The count never shrinks; callers pass at least as many frames as were there.
    const std::int64_t was = c->filled.load(std::memory_order_relaxed);
    c->filled.store(std::max(was, n), std::memory_order_release);
    if (n == kChunkFrames) ReleaseChunk(*c);
    Advance();
    return true;
}

void SongBuffer::Stored(std::int64_t chunk, std::int64_t offset, std::int64_t frames,
                        std::int16_t* out) const {
    const Chunk* c = Find(chunk);
    // Without a page there are no frames, so zeros are given.
    if (!c) {
        std::fill(out, out + frames * 2, std::int16_t{0});
        return;
    }
    const std::int16_t* data = Data(c->block.load(std::memory_order_acquire));
    std::copy(data + offset * 2, data + (offset + frames) * 2, out);
}

void SongBuffer::SetEnd(std::int64_t frames) {
    // Advance caps the count from the start at the new end and marks the song complete when it
    // reaches it.
    end_.store(std::clamp<std::int64_t>(frames, 0, kMaxFrames), std::memory_order_release);
    Advance();
}

void SongBuffer::Advance() {
    std::lock_guard lock(writers_);
    // Full chunks carry the walk on to the next; a partly filled chunk stops it: with frame 16384
    // reached, chunk 1 full and chunk 2 holding 100, the count becomes 32868.
    std::int64_t at = prefix_.load(std::memory_order_relaxed);
    for (;;) {
        const std::int64_t chunk = at / kChunkFrames;
        const std::int64_t filled = Filled(chunk);
        if (chunk >= kMaxChunks || filled <= at % kChunkFrames) break;
        at = chunk * kChunkFrames + filled;
        if (filled < kChunkFrames) break;
    }
    const std::int64_t end = end_.load(std::memory_order_acquire);
    if (end >= 0) at = std::min(at, end);
    prefix_.store(at, std::memory_order_release);
    if (end >= 0 && at >= end) complete_.store(true, std::memory_order_release);
}

bool SongBuffer::Append(const float* interleaved, std::int64_t frames) {
    while (frames > 0) {
        // Each write stops at the chunk's end: with 16000 frames there, at most 384 go in before
        // the next chunk; Write advances the count, so the next turn starts after them.
        const std::int64_t at = DecodedFrames();
        const std::int64_t chunk = at / kChunkFrames;
        if (chunk >= kMaxChunks) return false;  // longer than we keep
        const std::int64_t n = std::min(frames, kChunkFrames - at % kChunkFrames);
        if (!Write(chunk, interleaved, n)) return false;  // no scratch memory left
        interleaved += n * 2;
        frames -= n;
    }
    return true;
}

void SongBuffer::MarkComplete() {
    SetEnd(DecodedFrames());
    complete_.store(true, std::memory_order_release);
}

std::int64_t SongBuffer::ThereFrom(std::int64_t frame, std::int64_t most) const {
    const std::optional<std::int64_t> end = End();
    // Frames past the end are never counted. From frame 16000, with chunk 0 full and chunk 1
    // holding 50, 384 + 50 = 434 frames are there.
    if (end) most = std::min(most, *end - frame);
    std::int64_t there = 0;
    while (there < most && frame >= 0) {
        const std::int64_t at = frame + there;
        const std::int64_t filled = Filled(at / kChunkFrames);
        const std::int64_t offset = at % kChunkFrames;
        if (filled <= offset) break;
        there += filled - offset;
        if (filled < kChunkFrames) break;
    }
    return std::clamp<std::int64_t>(there, 0, std::max<std::int64_t>(most, 0));
}

std::int64_t SongBuffer::ThereBefore(std::int64_t frame, std::int64_t most) const {
    const std::optional<std::int64_t> end = End();
    // Walks back a chunk at a time, taking every frame from the chunk's start up to the one just
    // before: for frame 20000, 3616 frames of chunk 1, then all 16384 of a full chunk 0; the clamp
    // cuts the sum to most.
    if (end && frame > *end) return 0;
    most = std::min(most, frame);
    std::int64_t there = 0;
    while (there < most) {
        const std::int64_t last = frame - there - 1;  // the frame that must be there next
        const std::int64_t chunk = last / kChunkFrames;
        const std::int64_t offset = last % kChunkFrames;
        if (Filled(chunk) <= offset) break;
        there += offset + 1;
    }
    return std::clamp<std::int64_t>(there, 0, std::max<std::int64_t>(most, 0));
}

// Called by the writer for the chunk it has filled, by the reader for one it
// left that is full: neither writes its frames any more.
void SongBuffer::ReleaseChunk(const Chunk& chunk) const {
    const BlockWord block = chunk.block.load(std::memory_order_acquire);
    // Only blocks of the scratch file have pages to give back.
    if (!(block & kFromFile)) return;
    ScratchMemory::ReleaseFilePages(reinterpret_cast<const std::uint8_t*>(Data(block)),
                                    kChunkBytes);
}

void SongBuffer::Read(std::int64_t first, std::int64_t count, float* left, float* right) const {
    while (count > 0) {
        const std::int64_t chunk = first / kChunkFrames;
        const std::int64_t offset = first % kChunkFrames;
        const std::int64_t n = std::min(count, kChunkFrames - offset);
        const Chunk* c = Find(chunk);
        // The chunk left behind goes, unless a writer is still in it.
        if (chunk != readChunk_) {
            const Chunk* left_behind = Find(readChunk_);
            if (left_behind &&
                left_behind->filled.load(std::memory_order_acquire) == kChunkFrames) {
                ReleaseChunk(*left_behind);
            }
            readChunk_ = chunk;
        }
        const std::int16_t* src = Data(c->block.load(std::memory_order_acquire)) + offset * 2;
        // Each interleaved pair is split into the left and right outputs.
        for (std::int64_t i = 0; i < n; ++i) {
            *left++ = src[2 * i] * kToFloat;
            *right++ = src[2 * i + 1] * kToFloat;
        }
        first += n;
        count -= n;
    }
}

}  // namespace platform::audio
