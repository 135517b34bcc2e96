#pragma once
// The decoded frames of one stream, one after another, on the sound's
// timeline (see SoundTimeline). A packet or frame the decoder refuses is
// damaged and is passed over; a read error ends the stream. Private to
// platform/media.

#include <cstdint>

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

class FrameReader {
  public:
    // container and decoder stay owned by the caller and must outlive this.
    FrameReader(AVFormatContext& container, AVCodecContext& decoder, int streamIndex);

    // The next decoded frame into frame (unreferenced first); false at the end.
    bool Next(AVFrame& frame);
    // After a seek: the decoder is flushed and reading starts again.
    void Restart();

  private:
    AVFormatContext& container_;
    AVCodecContext& decoder_;
    int streamIndex_;
    std::int64_t soundEnd_;
    PacketPtr packet_;
    bool demuxEnded_ = false;
    bool drained_ = false;
};

}  // namespace platform::ffmpeg
