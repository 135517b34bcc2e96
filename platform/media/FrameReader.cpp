#include "platform/media/FrameReader.h"

#include <algorithm>

#include "platform/media/FileFigures.h"

namespace platform::ffmpeg {

namespace {

// A decoder that keeps failing without asking for more input is stuck; give
// up on it rather than spin.
constexpr int kMaxFailuresInARow = 64;

}  // namespace

FrameReader::FrameReader(AVFormatContext& container, AVCodecContext& decoder, int streamIndex,
                         const SoundTimeline& timeline)
    : container_(container),
      decoder_(decoder),
      streamIndex_(streamIndex),
      timeline_(timeline),
      packet_(av_packet_alloc()),
      held_(av_frame_alloc()) {
    if (!packet_ || !held_) drained_ = true;
}

void FrameReader::Restart() {
    avcodec_flush_buffers(&decoder_);
    av_frame_unref(held_.get());
    silenceGiven_ = silenceSamples_ = 0;
    silenceDone_ = false;
    demuxEnded_ = false;
    drained_ = !packet_ || !held_;
}

bool FrameReader::Next(AVFrame& frame) {
    av_frame_unref(&frame);
    if (silenceGiven_ < silenceSamples_) {
        if (Silence(frame)) return true;
        silenceSamples_ = silenceGiven_;  // no room for it: on with the sound
    }
    if (held_->nb_samples > 0) {
        av_frame_move_ref(&frame, held_.get());
        return true;
    }
    if (!Decode(frame)) return false;
    if (!silenceDone_ && timeline_.StartsTheSound(frame.pts) && frame.sample_rate > 0) {
        silenceDone_ = true;
        silenceSamples_ = timeline_.LeadSamples(frame.sample_rate);
        if (silenceSamples_ > 0) {
            av_frame_move_ref(held_.get(), &frame);
            return Next(frame);
        }
    }
    return true;
}

bool FrameReader::Silence(AVFrame& frame) {
    const AVFrame& like = *held_;
    frame.format = like.format;
    frame.sample_rate = like.sample_rate;
    frame.nb_samples = static_cast<int>(std::min(kSilenceFrames, silenceSamples_ - silenceGiven_));
    if (av_channel_layout_copy(&frame.ch_layout, &like.ch_layout) < 0 ||
        av_frame_get_buffer(&frame, 0) < 0) {
        av_frame_unref(&frame);
        return false;
    }
    av_samples_set_silence(frame.extended_data, 0, frame.nb_samples, frame.ch_layout.nb_channels,
                           static_cast<AVSampleFormat>(frame.format));
    frame.pts = SaturatingSum(
        timeline_.origin,
        av_rescale_q(silenceGiven_, AVRational{1, frame.sample_rate}, timeline_.timeBase));
    frame.best_effort_timestamp = frame.pts;
    silenceGiven_ += frame.nb_samples;
    return true;
}

bool FrameReader::Decode(AVFrame& frame) {
    int failures = 0;
    while (!drained_) {
        int err = avcodec_receive_frame(&decoder_, &frame);
        if (err == 0) {
            if (CutAtSoundEnd(frame, timeline_.end, timeline_.timeBase)) return true;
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
