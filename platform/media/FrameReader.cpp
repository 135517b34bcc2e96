#include "platform/media/FrameReader.h"

#include "platform/media/SoundTimeline.h"

namespace platform::ffmpeg {

namespace {

// A decoder that keeps failing without asking for more input is stuck; give
// up on it rather than spin.
constexpr int kMaxFailuresInARow = 64;

}  // namespace

FrameReader::FrameReader(AVFormatContext& container, AVCodecContext& decoder, int streamIndex)
    : container_(container),
      decoder_(decoder),
      streamIndex_(streamIndex),
      soundEnd_(SoundEnd(container, *container.streams[streamIndex])),
      packet_(av_packet_alloc()) {
    if (!packet_) drained_ = true;
}

void FrameReader::Restart() {
    avcodec_flush_buffers(&decoder_);
    demuxEnded_ = false;
    drained_ = !packet_;
}

bool FrameReader::Next(AVFrame& frame) {
    av_frame_unref(&frame);
    int failures = 0;
    while (!drained_) {
        int err = avcodec_receive_frame(&decoder_, &frame);
        if (err == 0) {
            if (CutAtSoundEnd(frame, soundEnd_, container_.streams[streamIndex_]->time_base)) {
                return true;
            }
            av_frame_unref(&frame);  // the encoder's padding past the end
            continue;
        }
        if (err == AVERROR_EOF) {
            drained_ = true;
            break;
        }
        if (err != AVERROR(EAGAIN)) {
            // A damaged frame: pass over it.
            if (++failures > kMaxFailuresInARow) drained_ = true;
            continue;
        }
        failures = 0;
        if (demuxEnded_) {
            drained_ = true;
            break;
        }
        err = av_read_frame(&container_, packet_.get());
        if (err < 0) {
            // The end of the file, or a read error that ends it: the decoder
            // gives what it still holds.
            demuxEnded_ = true;
            avcodec_send_packet(&decoder_, nullptr);
            continue;
        }
        if (packet_->stream_index == streamIndex_) {
            // A packet the decoder refuses is damaged: it is passed over.
            avcodec_send_packet(&decoder_, packet_.get());
        }
        av_packet_unref(packet_.get());
    }
    return false;
}

}  // namespace platform::ffmpeg
