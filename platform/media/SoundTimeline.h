#pragma once
// One timeline for a file's sound, shared by every reader of this layer (the
// player's decoder, the waveform's spans, the export and the length
// measurement), so that all of them give the same samples, sample for
// sample. Private to platform/media; any thread.
//
// FFmpeg's demuxers already tell the decoder, through the packets, to drop
// the encoder's delay at the start (MP3's gapless header, MP4's edit list,
// Opus pre-skip, Ogg's granule positions) and the padding at the end (MP3's
// gapless header, Ogg). MP4 states where the sound ends only as the track's
// duration: the padding of the last packet is cut here, by the frames'
// times. Raw AAC (ADTS) carries neither: its sound is every decoded sample.

#include <cstdint>

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// Where the stream's decoded sound ends, in its time base; AV_NOPTS_VALUE
// when it ends with the decoder's last frame.
std::int64_t SoundEnd(const AVFormatContext& container, const AVStream& stream);

// Cuts a frame decoded from a stream at the sound's end (end and timeBase
// the stream's): false when none of it comes before the end.
bool CutAtSoundEnd(AVFrame& frame, std::int64_t end, AVRational timeBase);

}  // namespace platform::ffmpeg
