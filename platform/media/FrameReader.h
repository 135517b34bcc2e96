#pragma once
// The decoded frames of one stream, one after another, on the sound's
// timeline (see SoundTimeline): cut at the sound's end, and after the
// silence the song opens with, which comes as frames of its own before the
// frame that starts the sound. A packet or frame the decoder refuses is
// damaged and is passed over; a read error ends the stream. Private to
// platform/media.

#include <cstdint>

#include "platform/media/FfmpegPtr.h"
#include "platform/media/SoundTimeline.h"

namespace platform::ffmpeg {

class FrameReader {
  public:
    // container and decoder stay owned by the caller and must outlive this.
    FrameReader(AVFormatContext& container, AVCodecContext& decoder, int streamIndex,
                const SoundTimeline& timeline);

    // The next frame into frame (unreferenced first); false at the end.
    bool Next(AVFrame& frame);
    // After a seek: the decoder is flushed and reading starts again.
    void Restart();

  private:
    // Frames of silence given at a time at most.
    static constexpr std::int64_t kSilenceFrames = 8192;
    bool Decode(AVFrame& frame);
    // The next piece of the opening silence into frame, shaped like held_.
    bool Silence(AVFrame& frame);

    AVFormatContext& container_;
    AVCodecContext& decoder_;
    int streamIndex_;
    SoundTimeline timeline_;
    PacketPtr packet_;
    // The frame that starts the sound, held while the silence before it is
    // given; the silence's samples given so far and in all.
    FramePtr held_;
    std::int64_t silenceGiven_ = 0;
    std::int64_t silenceSamples_ = 0;
    bool silenceDone_ = false;
    bool demuxEnded_ = false;
    bool drained_ = false;
};

}  // namespace platform::ffmpeg
