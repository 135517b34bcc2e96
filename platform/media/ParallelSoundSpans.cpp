#include "platform/media/ParallelSoundSpans.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/threads/ThreadPriority.h"

namespace platform {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

// The stream a movie plays: the first audio stream marked as the default one,
// else the first audio stream; -1 when there is none.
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

// Every packet of a file's sound stream, read once, kept in memory.
struct SoundPackets {
    FormatPtr format;
    const AVStream* stream = nullptr;
    std::vector<PacketPtr> packets;
};

std::optional<SoundPackets> readSoundPackets(const std::filesystem::path& path,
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
        if (packet->stream_index == index) {
            PacketPtr kept(av_packet_alloc());
            av_packet_move_ref(kept.get(), packet.get());
            sound.packets.push_back(std::move(kept));
            if (sound.packets.size() % 1024 == 0 && !stillWanted()) return std::nullopt;
        } else {
            av_packet_unref(packet.get());
        }
    }
    return sound;
}

// One decoder of the sound stream with its conversion to the delivered format.
class SpanDecoder {
public:
    using FrameFn = std::function<bool(std::int64_t pts, const std::int16_t* values,
                                       std::size_t frames)>;

    static std::unique_ptr<SpanDecoder> Open(const AVStream& stream, int channels, int rate) {
        auto d = std::unique_ptr<SpanDecoder>(new SpanDecoder(channels));
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!codec) return nullptr;
        d->codec_.reset(avcodec_alloc_context3(codec));
        if (!d->codec_ || avcodec_parameters_to_context(d->codec_.get(), stream.codecpar) < 0)
            return nullptr;
        d->codec_->pkt_timebase = stream.time_base;
        d->codec_->thread_count = 1;
        if (avcodec_open2(d->codec_.get(), codec, nullptr) < 0) return nullptr;
        d->frame_.reset(av_frame_alloc());
        d->rate_ = rate;
        return d;
    }

    // Decodes one packet (nullptr drains the decoder) and hands on every frame
    // it gives; false as soon as onFrame says stop. Damaged packets are skipped.
    bool Feed(const AVPacket* packet, const FrameFn& onFrame) {
        if (avcodec_send_packet(codec_.get(), packet) < 0 && packet) return true;
        for (;;) {
            int got = avcodec_receive_frame(codec_.get(), frame_.get());
            if (got < 0) break;
            const bool more = Convert(onFrame);
            av_frame_unref(frame_.get());
            if (!more) return false;
        }
        if (!packet && converter_) {  // what the converter still holds
            return Emit(swr_convert(converter_.get(), Reserve(4096), 4096, nullptr, 0),
                        AV_NOPTS_VALUE, onFrame);
        }
        return true;
    }

    // The sound could not be converted to the delivered format.
    bool broken() const { return broken_; }

private:
    explicit SpanDecoder(int channels) : channels_(channels) {}

    std::uint8_t** Reserve(int frames) {
        values_.resize(static_cast<std::size_t>(frames) * channels_);
        out_ = reinterpret_cast<std::uint8_t*>(values_.data());
        return &out_;
    }

    bool Emit(int frames, std::int64_t pts, const FrameFn& onFrame) {
        if (frames <= 0) return true;
        return onFrame(pts, values_.data(), static_cast<std::size_t>(frames));
    }

    bool Convert(const FrameFn& onFrame) {
        if (!converter_ && !OpenConverter()) {
            broken_ = true;
            return false;
        }
        const int capacity = swr_get_out_samples(converter_.get(), frame_->nb_samples);
        const int frames =
            swr_convert(converter_.get(), Reserve(std::max(capacity, 1)), std::max(capacity, 1),
                        const_cast<const std::uint8_t**>(frame_->extended_data),
                        frame_->nb_samples);
        return Emit(frames, frame_->pts, onFrame);
    }

    bool OpenConverter() {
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

    int channels_;
    int rate_ = 0;
    CodecPtr codec_;
    FramePtr frame_;
    SwrPtr converter_;
    std::vector<std::int16_t> values_;
    std::uint8_t* out_ = nullptr;
    bool broken_ = false;
};

// Gathers consecutive frames, from the first frame of span `first` up to the
// end of span `end - 1`, into spans and hands each one on when it is whole.
class SpanCutter {
public:
    SpanCutter(const SoundSpanRequest& r, const SoundSpanSink& sink, std::int64_t first,
               std::int64_t end)
        : r_(r), sink_(sink), next_(first * r.spanFrames), span_(first), end_(end) {
        buffer_.reserve(static_cast<std::size_t>(r.spanFrames) * r.channels);
    }

    // Frames [pos, pos + frames). False when they leave a gap before the next
    // frame wanted, or overlap frames already taken.
    bool Add(std::int64_t pos, const std::int16_t* values, std::size_t frames) {
        if (Done()) return true;
        auto count = static_cast<std::int64_t>(frames);
        if (pos > next_) return false;
        if (pos < next_) {
            if (started_) return false;  // overlaps what was taken
            const std::int64_t skip = std::min(next_ - pos, count);
            values += skip * r_.channels;
            count -= skip;
            pos += skip;
            if (count == 0) return true;
        }
        started_ = true;
        while (count > 0 && !Done()) {
            const std::int64_t room = r_.spanFrames - Filled();
            const std::int64_t take = std::min(room, count);
            buffer_.insert(buffer_.end(), values, values + take * r_.channels);
            values += take * r_.channels;
            count -= take;
            next_ += take;
            if (Filled() == r_.spanFrames) Deliver();
        }
        return true;
    }

    // The end of the sound: a last, shorter span is handed on too.
    void Finish() {
        if (!Done() && Filled() > 0) Deliver();
    }

    bool Done() const { return span_ >= end_; }
    std::int64_t next() const { return next_; }

private:
    std::int64_t Filled() const { return static_cast<std::int64_t>(buffer_.size()) / r_.channels; }
    void Deliver() {
        sink_(span_, buffer_.data(), static_cast<std::size_t>(Filled()));
        buffer_.clear();
        ++span_;
    }

    const SoundSpanRequest& r_;
    const SoundSpanSink& sink_;
    std::int64_t next_;
    std::int64_t span_;
    std::int64_t end_;
    bool started_ = false;
    std::vector<std::int16_t> buffer_;
};

// One decoder through the whole sound, counting frames as they come.
SoundSpanResult decodeInOnePass(const SoundPackets& sound, const SoundSpanRequest& r,
                                const SoundSpanSink& sink,
                                const std::function<bool()>& stillWanted) {
    auto decoder = SpanDecoder::Open(*sound.stream, r.channels, r.rate);
    if (!decoder) return SoundSpanResult::NotPossible;
    SpanCutter cutter(r, sink, 0, r.maxSpans);
    auto onFrame = [&](std::int64_t, const std::int16_t* v, std::size_t n) {
        cutter.Add(cutter.next(), v, n);
        return !cutter.Done();
    };
    bool more = true;
    for (std::size_t i = 0; more && i < sound.packets.size(); ++i) {
        if (!stillWanted()) return SoundSpanResult::Cancelled;
        more = decoder->Feed(sound.packets[i].get(), onFrame);
    }
    if (more) decoder->Feed(nullptr, onFrame);
    if (decoder->broken()) return SoundSpanResult::NotPossible;
    cutter.Finish();
    return SoundSpanResult::Done;
}

// Where each packet's sound starts, in frames from the first frame that a
// continuous decoding gives; nothing when the packets carry no usable times.
struct PacketTimes {
    AVRational timeBase{};
    int rate = 0;
    std::int64_t originPts = 0;  // time of the first frame a continuous decoding gives
    std::vector<std::int64_t> start;
    std::int64_t end = 0;  // after the last packet

    std::int64_t framesAt(std::int64_t pts) const {
        return av_rescale_q(pts - originPts, timeBase, AVRational{1, rate});
    }
};

std::optional<PacketTimes> packetTimes(const SoundPackets& sound, int rate) {
    // The decoder may drop some leading frames, which moves the first time.
    auto probe = SpanDecoder::Open(*sound.stream, 1, rate);
    if (!probe) return std::nullopt;
    std::int64_t origin = AV_NOPTS_VALUE;
    auto takeOrigin = [&](std::int64_t pts, const std::int16_t*, std::size_t) {
        origin = pts;
        return false;
    };
    for (const PacketPtr& p : sound.packets) {
        if (!probe->Feed(p.get(), takeOrigin) || origin != AV_NOPTS_VALUE) break;
    }
    if (origin == AV_NOPTS_VALUE) return std::nullopt;

    PacketTimes times;
    times.timeBase = sound.stream->time_base;
    times.rate = rate;
    times.originPts = origin;
    times.start.reserve(sound.packets.size());
    for (const PacketPtr& p : sound.packets) {
        if (p->pts == AV_NOPTS_VALUE) return std::nullopt;
        const std::int64_t start = times.framesAt(p->pts);
        if (!times.start.empty() && start < times.start.back()) return std::nullopt;
        times.start.push_back(start);
    }
    const AVPacket& last = *sound.packets.back();
    times.end = times.framesAt(last.pts + std::max<std::int64_t>(last.duration, 0));
    return times;
}

// Decodes spans [first, end) starting a little before them, so that the
// decoder has settled when the first wanted frame comes.
bool decodeSpanRange(const SoundPackets& sound, const PacketTimes& times,
                     const SoundSpanRequest& r, const SoundSpanSink& sink, std::int64_t first,
                     std::int64_t end, bool toTheEnd, const std::function<bool()>& stillWanted,
                     std::atomic<bool>& failed) {
    auto decoder = SpanDecoder::Open(*sound.stream, r.channels, r.rate);
    if (!decoder) return false;
    const std::int64_t firstFrame = first * r.spanFrames;
    auto at = std::upper_bound(times.start.begin(), times.start.end(), firstFrame);
    std::size_t packet = at == times.start.begin() ? 0 : (at - times.start.begin()) - 1;
    const std::int64_t settle = r.rate / 2;
    std::size_t warm = 0;
    while (packet > 0 && (warm < 4 || times.start[packet] > firstFrame - settle)) {
        --packet;
        ++warm;
    }

    SpanCutter cutter(r, sink, first, end);
    bool joined = true;
    auto onFrame = [&](std::int64_t pts, const std::int16_t* v, std::size_t n) {
        if (pts == AV_NOPTS_VALUE || !cutter.Add(times.framesAt(pts), v, n)) joined = false;
        return joined && !cutter.Done();
    };
    for (; packet < sound.packets.size(); ++packet) {
        if (failed.load() || !stillWanted()) return true;
        if (!decoder->Feed(sound.packets[packet].get(), onFrame)) break;
    }
    if (joined && !cutter.Done()) {
        decoder->Feed(nullptr, onFrame);
        if (toTheEnd) cutter.Finish();
    }
    // A range that is not the last must end exactly where the next one starts.
    return joined && !decoder->broken() && (toTheEnd || cutter.Done());
}

SoundSpanResult decodeInParallel(const SoundPackets& sound, const PacketTimes& times,
                                 const SoundSpanRequest& r, const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted) {
    const std::int64_t spans =
        std::min(r.maxSpans, (times.end + r.spanFrames - 1) / r.spanFrames);
    const int workers = static_cast<int>(std::min<std::int64_t>(r.decoders, spans));
    if (workers < 1) return decodeInOnePass(sound, r, sink, stillWanted);
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    auto range = [&](int w) {
        const std::int64_t first = spans * w / workers;
        const std::int64_t end = spans * (w + 1) / workers;
        const bool last = w == workers - 1;
        if (!decodeSpanRange(sound, times, r, sink, first, last ? r.maxSpans : end, last,
                             stillWanted, failed)) {
            failed.store(true);
        }
    };
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back([&, w] {
            LowerCurrentThreadPriority();
            range(w);
        });
    }
    range(0);
    for (std::thread& t : threads) t.join();
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    return failed.load() ? SoundSpanResult::NotPossible : SoundSpanResult::Done;
}

}  // namespace

SoundSpanResult DecodeSoundSpans(const std::filesystem::path& path, const SoundSpanRequest& r,
                                 const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted) {
    if (r.channels < 1 || r.rate < 1 || r.spanFrames < 1) return SoundSpanResult::NotPossible;
    if (r.maxSpans < 1) return SoundSpanResult::Done;
    auto sound = readSoundPackets(path, stillWanted);
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    if (!sound || sound->packets.empty()) return SoundSpanResult::NotPossible;

    const bool ownRate = sound->stream->codecpar->sample_rate == r.rate;
    if (r.decoders > 1 && ownRate && r.maxSpans > 1) {
        if (auto times = packetTimes(*sound, r.rate)) {
            return decodeInParallel(*sound, *times, r, sink, stillWanted);
        }
    }
    return decodeInOnePass(*sound, r, sink, stillWanted);
}

}  // namespace platform
