#pragma once
// Opening a file's container and its sound decoder. Private to platform/media.

#include <filesystem>
#include <string>

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// Opens the container of a regular file and reads its stream information.
// Nothing, with a reason, for a missing file, a folder, an empty file or
// anything FFmpeg cannot read.
FormatPtr OpenContainer(const std::filesystem::path& path, std::string* reason);

// The stream whose sound a movie plays: the first audio stream marked as the
// default one, else the first audio stream; -1 when there is none.
int SoundStreamIndex(const AVFormatContext& container);

// A picture attached to a song (cover art) rather than a moving picture.
bool IsAttachedPicture(const AVStream& stream);

// A decoder opened for the stream. Nothing, with a reason, when FFmpeg has
// none for its codec.
CodecPtr OpenStreamDecoder(const AVStream& stream, std::string* reason);

// Sets *reason to text when reason is given.
inline void SetReason(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
}

}  // namespace platform::ffmpeg
