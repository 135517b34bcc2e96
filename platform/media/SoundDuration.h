#pragma once
// The exact length of a file's sound. Private to platform/media.

#include <filesystem>
#include <optional>

namespace platform::ffmpeg {

// Seconds of sound the decoder delivers from the file. The container's figure
// is taken when it comes from the file's own header or index and the sound's
// packets really run up to it and no further (a short read near the end
// tells), less the samples the decoder drops at the start and the end. A
// figure estimated from the bit rate, or a header that claims more or less
// than the file holds, is replaced by decoding the whole sound and counting
// it. Nothing when the file cannot be read.
std::optional<double> MeasureSoundDuration(const std::filesystem::path& path);

}  // namespace platform::ffmpeg
