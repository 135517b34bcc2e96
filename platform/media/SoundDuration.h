#pragma once
// The exact length of a file's sound. Private to platform/media.

#include <filesystem>
#include <optional>

namespace platform::ffmpeg {

// Seconds of sound the decoder delivers from the file. The container's figure
// is taken when it comes from the file's own header or index and the sound
// really runs up to it (a short read near the end tells). A figure estimated
// from the bit rate, an MPEG audio frame count (which includes the encoder's
// delay and padding) or a header that claims more than the file holds is
// replaced by a count of the sound's packets, less the samples the decoder
// drops; codecs whose packets do not tell their length are decoded and
// counted. Nothing when the file cannot be read.
std::optional<double> MeasureSoundDuration(const std::filesystem::path& path);

}  // namespace platform::ffmpeg
