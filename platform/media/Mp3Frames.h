#pragma once
// The header of an MPEG audio frame (MP3 and its layers I and II): how many
// bytes the frame takes and how many samples it decodes to, read from its
// first four bytes. What lets the frames of an MP3 be counted ahead of
// FFmpeg's reading of them. Private to platform/media; pure functions, any
// thread.

#include <cstdint>
#include <optional>

namespace platform::ffmpeg {

struct MpegAudioFrame {
    int bytes = 0;    // the whole frame, its header included
    int samples = 0;  // per channel
    int rate = 0;     // Hz
    int layer = 0;    // 1, 2 or 3
};

// Nothing for bytes that are no frame header, a reserved value, or a frame
// of the free format (which tells no size).
std::optional<MpegAudioFrame> ReadMpegAudioHeader(const std::uint8_t* bytes);

}  // namespace platform::ffmpeg
