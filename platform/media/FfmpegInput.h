#pragma once
// Opening a file's container and its sound decoder. Private to platform/media.
// Used on whichever thread decodes; one input belongs to one thread at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// The largest channel count and the rates a sound may have to be read
// (FFmpeg's resampler mixes at most 64 channels; no real recording has a
// rate outside 1 kHz .. 768 kHz, and a header claiming one would make a few
// bytes last for hours).
inline constexpr int kMaxSoundChannels = 64;
inline constexpr int kMinSoundRate = 1000;
inline constexpr int kMaxSoundRate = 768000;

// Sets FFmpeg up for the program, once, before a file is opened. The program
// keeps no log: FFmpeg's own messages about damaged files would only clutter
// the terminal. No single block FFmpeg sets aside may be larger than
// kLargestLibraryBlock: a damaged header's claim that the checks before the
// opening do not see (a compressed movie box, a sample description's boxes)
// then fails at once, where FFmpeg would spend seconds and gigabytes on it.
void PrepareLibrary();

// More than the index of the longest song (an entry of 24 bytes a packet:
// 11 million packets, 65 hours of AAC in one block).
inline constexpr std::size_t kLargestLibraryBlock = std::size_t{256} << 20;

// Opens the container of a regular file (any name, colons included) and
// reads its stream information. Nothing, with a reason, for a missing file,
// a folder, an empty file, a fragmented MP4 whose fragments claim more than
// it holds (see FragmentsDamage), anything FFmpeg cannot read, or a sound (the one
// SoundStreamIndex picks) whose channel count or rate is unknown or outside
// kMaxSoundChannels and kMinSoundRate .. kMaxSoundRate. FFmpeg asks interrupt
// (when it has a callback) between its reads, from the opening on: a reader
// told to stop leaves even the opening of a long file within milliseconds,
// and the container it gives keeps asking.
FormatPtr OpenContainer(const std::filesystem::path& path, std::string* reason,
                        const AVIOInterruptCB& interrupt = {});

// An interrupt callback (for OpenContainer) that stops the reading once
// *stop is true; stop must outlive the container.
AVIOInterruptCB InterruptOnceSet(const std::atomic<bool>& stop);

// The stream whose sound a movie plays: the first audio stream marked as the
// default one, else the first audio stream; -1 when there is none.
int SoundStreamIndex(const AVFormatContext& container);

// The container's idea of the stream's length in seconds (the stream's own
// figure, else the container's; an estimate from the bit rate for some
// files); 0 when it has none. Read from the opened container, no decoding.
double EstimatedSeconds(const AVFormatContext& container, const AVStream& stream);

// A picture attached to a song (cover art) rather than a moving picture.
bool IsAttachedPicture(const AVStream& stream);

// A decoder opened for the stream. Nothing, with a reason, when FFmpeg has
// none for its codec.
CodecPtr OpenStreamDecoder(const AVStream& stream, std::string* reason);
// The same for a stream's parameters and time base.
CodecPtr OpenDecoder(const AVCodecParameters& params, AVRational timeBase, std::string* reason);

// What the opener of a file (Movie::Open) leaves to the first reader of its
// sound (the player's decoder or the measurement of its length, each on its
// worker): the container before anything was read from it, and a decoder
// opened for its sound and never fed; either may be missing. The first step
// that needs one takes it instead of opening its own, and a step that reads
// nothing from the container (one that claims no length) leaves it to the
// next.
struct UnusedOpening {
    FormatPtr container;
    CodecPtr decoder;
};

// Whether a sound's channel count and rate can be read; a reason when not.
bool CheckSoundFormat(const AVCodecParameters& sound, std::string* reason);

// A figure from a file as a whole number: truncated toward zero, held within
// the range, NaN as 0.
std::int64_t SaturatingInt64(double value);

// Sets *reason to text when reason is given.
inline void SetReason(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
}

}  // namespace platform::ffmpeg
