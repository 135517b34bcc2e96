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
// times. An MP4 track whose edit list opens with an empty edit starts its
// sound that much later (`ffmpeg -itsoffset` writes one): the song opens
// with that much silence, as the packets' times place the sound. Two kinds
// of MP4 are left to FFmpeg's decoding whole, their end included: an edit
// list of several edits of the media (as lossless editors write them),
// whose packets FFmpeg drops and repeats by its own reading of the list,
// and an MP4 whose packets' times leave gaps the decoder does not fill (a
// screen recorder's first sound packet lasts until the second one): every
// fragmented one, whose track duration FFmpeg also counts from its first
// fragment's decode time, which may lie before 0, and one whose sample
// table tells such a packet. Raw AAC (ADTS) carries neither delay nor
// padding: its sound is every decoded sample.

#include <cstdint>
#include <filesystem>

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// A stream's sound on the song's timeline, in the stream's time base.
struct SoundTimeline {
    AVRational timeBase{1, 1};
    // The song's time 0.
    std::int64_t origin = 0;
    // Where the decoded sound starts: later than the origin by the silence
    // the song opens with.
    std::int64_t soundStart = 0;
    // Where the decoded sound ends; AV_NOPTS_VALUE when it ends with the
    // decoder's last frame.
    std::int64_t end = AV_NOPTS_VALUE;
    // Only decoding the sound tells its length: neither the container's
    // figure nor its packets' durations (see above).
    bool lengthByDecoding = false;

    // The silence before the decoded sound, in samples at rate.
    std::int64_t LeadSamples(int rate) const;
    // Whether a frame timed at pts starts the decoded sound (the first
    // frame, or one that a seek to the start brings).
    bool StartsTheSound(std::int64_t pts) const {
        return soundStart > origin && pts != AV_NOPTS_VALUE && pts <= soundStart;
    }
};

// The MP4 family (MP4, M4A, MOV, 3GP): one demuxer for all of them.
bool IsMp4Family(const AVFormatContext& container);

// The timeline of the stream of the file at path, as opened in container.
SoundTimeline TimelineOf(const std::filesystem::path& path, const AVFormatContext& container,
                         const AVStream& stream);

// Cuts a frame decoded from a stream at the sound's end (end and timeBase
// the stream's): false when none of it comes before the end.
bool CutAtSoundEnd(AVFrame& frame, std::int64_t end, AVRational timeBase);

}  // namespace platform::ffmpeg
