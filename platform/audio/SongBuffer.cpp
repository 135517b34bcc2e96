#include "platform/audio/SongBuffer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace platform::audio {

namespace {

std::int16_t ToSample(float v) {
    float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lrint(scaled));
}

constexpr float kToFloat = 1.0f / 32768.0f;

}  // namespace

SongBuffer::SongBuffer() : chunks_(kMaxChunks, nullptr), fromFile_(kMaxChunks, 0) {}

bool SongBuffer::CanHold(std::int64_t frames) const {
    const std::int64_t kept = std::clamp<std::int64_t>(frames, 0, kMaxChunks * kChunkFrames);
    return memory_.CanHold(static_cast<std::uint64_t>(kept) * 2 * sizeof(std::int16_t));
}

std::string SongBuffer::NoRoomReason() const {
    const ScratchRoom room = memory_.Room();
    const std::string where = "in the temporary folder " + room.folder.string() + ": ";
    if (room.openError != 0) {
        return where + "it cannot be written (" + std::system_category().message(room.openError) +
               ")";
    }
    if (room.sizeLimitBytes) {
        return where + "this program may make no file there larger than " +
               std::to_string(*room.sizeLimitBytes >> 20) + " MB (its file size limit)";
    }
    return where + "it is full (" + std::to_string(room.freeBytes >> 20) + " MB free)";
}

bool SongBuffer::Append(const float* interleaved, std::int64_t frames) {
    while (frames > 0) {
        std::int64_t chunk = written_ / kChunkFrames;
        if (chunk >= kMaxChunks) return false;  // longer than we keep
        std::int64_t offset = written_ % kChunkFrames;
        if (!chunks_[chunk]) {
            bool fromFile = false;
            chunks_[chunk] = reinterpret_cast<std::int16_t*>(
                memory_.NewBlock(kChunkFrames * 2 * sizeof(std::int16_t), &fromFile));
            if (!chunks_[chunk]) return false;  // no scratch memory left
            fromFile_[chunk] = fromFile ? 1 : 0;
        }
        std::int64_t n = std::min(frames, kChunkFrames - offset);
        std::int16_t* dst = chunks_[chunk] + offset * 2;
        for (std::int64_t i = 0; i < n * 2; ++i) dst[i] = ToSample(interleaved[i]);
        interleaved += n * 2;
        frames -= n;
        written_ += n;
        decoded_.store(written_, std::memory_order_release);
        if (offset + n == kChunkFrames) ReleaseChunk(chunk);  // filled
    }
    return true;
}

void SongBuffer::MarkComplete() {
    if (written_ % kChunkFrames != 0) ReleaseChunk(written_ / kChunkFrames);
    complete_.store(true, std::memory_order_release);
}

// The writer calls it for the chunk it has filled, the reader for one below
// the published count: neither touches the blocks' list, which the writer
// grows meanwhile.
void SongBuffer::ReleaseChunk(std::int64_t chunk) const {
    if (!fromFile_[chunk]) return;
    ScratchMemory::ReleaseFilePages(reinterpret_cast<const std::uint8_t*>(chunks_[chunk]),
                                    kChunkFrames * 2 * sizeof(std::int16_t));
}

void SongBuffer::Read(std::int64_t first, std::int64_t count, float* left, float* right) const {
    while (count > 0) {
        std::int64_t chunk = first / kChunkFrames;
        std::int64_t offset = first % kChunkFrames;
        std::int64_t n = std::min(count, kChunkFrames - offset);
        // The chunk left behind goes, unless the writer is still in it.
        if (chunk != readChunk_) {
            if (readChunk_ >= 0 && (readChunk_ + 1) * kChunkFrames <= DecodedFrames()) {
                ReleaseChunk(readChunk_);
            }
            readChunk_ = chunk;
        }
        const std::int16_t* src = chunks_[chunk] + offset * 2;
        for (std::int64_t i = 0; i < n; ++i) {
            *left++ = src[2 * i] * kToFloat;
            *right++ = src[2 * i + 1] * kToFloat;
        }
        first += n;
        count -= n;
    }
}

}  // namespace platform::audio
