#pragma once
// Spans of a song's sound as interleaved signed 16-bit frames, counted in
// output frames so that spans read one after another join without a gap or an
// overlap. Reading on from where the last span ended continues the same
// decoding; a span that starts inside the last one takes the part it shares
// from it. Only a span that starts before the last one goes back to the start
// of the file. Private to platform/media.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/SoundStream.h"

namespace platform::ffmpeg {

class SpanReader {
  public:
    SpanReader(std::filesystem::path path, int channels, int rate);
    ~SpanReader();

    int channels() const { return channels_; }
    int rate() const { return rate_; }

    // Frames [first, first + count) of the sound; nothing when first is at or
    // past the end, count is not positive or the sound cannot be read.
    std::optional<std::vector<std::int16_t>> Read(std::int64_t first, std::int64_t count);

  private:
    bool Reopen();

    std::filesystem::path path_;
    int channels_;
    int rate_;
    std::unique_ptr<SoundStream> stream_;
    std::int64_t position_ = 0;        // frames taken from stream_ so far
    std::optional<std::int64_t> end_;  // the frame count, once the end was met
    std::vector<std::int16_t> last_;   // the last span, which ends at position_
    std::int64_t lastFirst_ = 0;
};

}  // namespace platform::ffmpeg
