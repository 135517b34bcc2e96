#include "platform/media/SoundPackets.h"

#include <algorithm>

#include "platform/media/FfmpegInput.h"
#include "platform/media/SoundResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace platform::ffmpeg {

std::optional<SoundPackets> ReadSoundPackets(const std::filesystem::path& path,
                                             const std::function<bool()>& stillWanted) {
    SoundPackets sound;
    sound.format = OpenContainer(path, nullptr);
    if (!sound.format) return std::nullopt;
    const int index = SoundStreamIndex(*sound.format);
    if (index < 0) return std::nullopt;
    sound.stream = sound.format->streams[index];
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(sound.format.get(), packet.get()) >= 0) {
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        PacketPtr kept(av_packet_alloc());
        av_packet_move_ref(kept.get(), packet.get());
        sound.packets.push_back(std::move(kept));
        if (sound.packets.size() % 1024 == 0 && !stillWanted()) return std::nullopt;
    }
    if (sound.packets.empty()) return std::nullopt;
    return sound;
}

std::unique_ptr<SpanDecoder> SpanDecoder::Open(const AVStream& stream, int channels, int rate) {
    std::unique_ptr<SpanDecoder> d(new SpanDecoder(channels, rate));
    d->codec_ = OpenStreamDecoder(stream, nullptr);
    if (!d->codec_) return nullptr;
    d->frame_.reset(av_frame_alloc());
    return d;
}

SpanDecoder::~SpanDecoder() {
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_uninit(&outLayout_);
}

bool SpanDecoder::Feed(const AVPacket* packet, const FrameFn& onFrame) {
    if (avcodec_send_packet(codec_.get(), packet) < 0 && packet) return true;
    while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
        const bool more = Convert(onFrame);
        av_frame_unref(frame_.get());
        if (!more) return false;
    }
    if (!packet && converter_) {  // what the converter still holds
        constexpr int kRest = 4096;
        const int frames = swr_convert(converter_.get(), Reserve(kRest), kRest, nullptr, 0);
        if (frames > 0) return onFrame(AV_NOPTS_VALUE, values_.data(), frames);
    }
    return true;
}

std::uint8_t** SpanDecoder::Reserve(int frames) {
    values_.resize(static_cast<std::size_t>(frames) * channels_);
    out_ = reinterpret_cast<std::uint8_t*>(values_.data());
    return &out_;
}

bool SpanDecoder::Convert(const FrameFn& onFrame) {
    if (!converter_) {
        converter_ = MakeResampler(frame_->ch_layout, static_cast<AVSampleFormat>(frame_->format),
                                   frame_->sample_rate, channels_, rate_, AV_SAMPLE_FMT_S16,
                                   &inLayout_, &outLayout_);
        if (!converter_) {
            broken_ = true;
            return false;
        }
    }
    const int capacity = std::max(swr_get_out_samples(converter_.get(), frame_->nb_samples), 1);
    const int frames =
        swr_convert(converter_.get(), Reserve(capacity), capacity,
                    const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
    if (frames <= 0) return true;
    return onFrame(frame_->pts, values_.data(), static_cast<std::size_t>(frames));
}

}  // namespace platform::ffmpeg
