/*
 * Reads spans from one SoundStream, tracking frames taken (position_), the last span and its first
 * frame, and the frame count once the end is met. A span starting at or after position_ skips or
 * reads on, one starting inside the last span copies the shared part from last_, and one starting
 * before the last span rewinds or reopens the stream first.
 */
#include "platform/media/SpanReader.h"

#include <algorithm>

namespace platform::ffmpeg {

namespace {

constexpr std::int64_t kFirstBlockFrames = 1 << 12;
constexpr std::int64_t kBlockFrames = 1 << 16;
constexpr std::int64_t kReserveFrames = 1 << 22;

}  // namespace

SpanReader::SpanReader(std::filesystem::path path, int channels, int rate)
    : path_(std::move(path)), channels_(channels), rate_(rate) {}

SpanReader::~SpanReader() = default;

bool SpanReader::Reopen() {
    // A stream still at frame 0 needs no rewind; a failed rewind or open makes the read fail.
    if (stream_ && position_ == 0) return true;
    bool ok = stream_ ? stream_->Rewind() : false;
    if (!stream_) {
        stream_ = SoundStream::Open(path_, SampleKind::Int16, channels_, rate_, nullptr);
        ok = stream_ != nullptr;
    }
    position_ = 0;
    last_.clear();
    lastFirst_ = 0;
    return ok;
}

std::optional<std::vector<std::int16_t>> SpanReader::Read(std::int64_t first, std::int64_t count) {
    if (count <= 0 || first < 0) return std::nullopt;
    if (end_ && first >= *end_) return std::nullopt;
    if (!stream_ || first < lastFirst_) {
        if (!Reopen()) return std::nullopt;
    }
    const auto ch = static_cast<std::size_t>(channels_);
    std::vector<std::int16_t> span;
    const std::int64_t stop = first + count;
    if (first < position_) {
        // The part this span shares with the last one.
        auto from = static_cast<std::size_t>(first - lastFirst_) * ch;
        auto to = static_cast<std::size_t>(std::min(stop, position_) - lastFirst_) * ch;
        span.assign(last_.begin() + static_cast<std::ptrdiff_t>(from),
                    last_.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (first > position_) {
        position_ += stream_->Skip(first - position_);
        // A short skip means the sound ended before first: its frame count is kept so later reads
        // past it fail at once.
        if (position_ < first) {
            end_ = position_;
            last_.clear();
            lastFirst_ = position_;
            return std::nullopt;
        }
    }
    // In blocks, so that a span asked far beyond the end costs no more memory
    // than the sound it gets: a small one first, and room for the whole span
    // once the sound fills that.
    std::int64_t blockFrames = kFirstBlockFrames;
    while (position_ < stop) {
        // Blocks of 4096 frames first, then 65536, so a span asked far past the end only grows
        // with the sound actually read.
        auto block = static_cast<std::size_t>(std::min(stop - position_, blockFrames));
        std::size_t have = span.size();
        span.resize(have + block * ch);
        std::size_t got = stream_->Read(span.data() + have, block);
        span.resize(have + got * ch);
        position_ += static_cast<std::int64_t>(got);
        if (got < block) {
            end_ = position_;
            break;
        }
        if (blockFrames < kBlockFrames) {
            blockFrames = kBlockFrames;
            span.reserve(static_cast<std::size_t>(std::min(count, kReserveFrames)) * ch);
        }
    }
    // Empty when the stream was already at its end, so last_ keeps the previous span.
    if (span.empty()) return std::nullopt;
    lastFirst_ = first;
    last_ = span;
    return span;
}

}  // namespace platform::ffmpeg
