#include "platform/media/SoundPackets.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace platform::spans {

namespace {

int soundStreamIndex(const AVFormatContext& format) {
    int first = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* s = format.streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (s->disposition & AV_DISPOSITION_DEFAULT) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

}  // namespace

std::optional<SoundPackets> ReadSoundPackets(const std::filesystem::path& path,
                                             const std::function<bool()>& stillWanted) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    SoundPackets sound;
    sound.format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return std::nullopt;
    const int index = soundStreamIndex(*raw);
    if (index < 0) return std::nullopt;
    sound.stream = raw->streams[index];
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(raw, packet.get()) >= 0) {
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
    auto d = std::unique_ptr<SpanDecoder>(new SpanDecoder(channels, rate));
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) return nullptr;
    d->codec_.reset(avcodec_alloc_context3(codec));
    if (!d->codec_ || avcodec_parameters_to_context(d->codec_.get(), stream.codecpar) < 0) {
        return nullptr;
    }
    d->codec_->pkt_timebase = stream.time_base;
    d->codec_->thread_count = 1;
    if (avcodec_open2(d->codec_.get(), codec, nullptr) < 0) return nullptr;
    d->frame_.reset(av_frame_alloc());
    return d;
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
    if (!converter_ && !OpenConverter()) {
        broken_ = true;
        return false;
    }
    const int capacity = std::max(swr_get_out_samples(converter_.get(), frame_->nb_samples), 1);
    const int frames =
        swr_convert(converter_.get(), Reserve(capacity), capacity,
                    const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
    if (frames <= 0) return true;
    return onFrame(frame_->pts, values_.data(), static_cast<std::size_t>(frames));
}

bool SpanDecoder::OpenConverter() {
    AVChannelLayout in{};
    if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in, frame_->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &frame_->ch_layout) < 0) {
        return false;
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels_);
    SwrContext* raw = nullptr;
    const int set = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, rate_, &in,
                                        static_cast<AVSampleFormat>(frame_->format),
                                        frame_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    converter_.reset(raw);
    return set >= 0 && swr_init(raw) >= 0;
}

}  // namespace platform::spans
