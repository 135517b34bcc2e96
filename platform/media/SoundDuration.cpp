#include "platform/media/SoundDuration.h"

#include <algorithm>

#include "platform/media/FfmpegInput.h"
#include "platform/media/FrameReader.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace platform::ffmpeg {

namespace {

// How far before the claimed end the tail check starts reading, and how short
// of it the sound may stop and still count as reaching it.
constexpr double kTailSeconds = 2.0;
constexpr double kTailTolerance = 0.05;
// How far past the claimed end the sound's packets may reach (timestamps
// rounded to whole milliseconds) and the claim still hold: a sound that goes
// on further is longer than its container says.
constexpr double kPastClaimTolerance = 0.002;

struct OpenSound {
    FormatPtr container;
    int index = -1;
    const AVStream& stream() const { return *container->streams[index]; }
    int rate() const { return stream().codecpar->sample_rate; }
};

std::optional<OpenSound> Open(const std::filesystem::path& path) {
    OpenSound sound;
    sound.container = OpenContainer(path, nullptr);
    if (!sound.container) return std::nullopt;
    sound.index = SoundStreamIndex(*sound.container);
    if (sound.index < 0 || sound.rate() <= 0) return std::nullopt;
    for (unsigned i = 0; i < sound.container->nb_streams; ++i) {
        if (static_cast<int>(i) != sound.index) {
            sound.container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return sound;
}

// MPEG audio headers count whole frames, the encoder's delay and padding
// included; the decoder drops both, as the packets tell it.
bool IsMpegAudio(const AVCodecParameters& sound) {
    return sound.codec_id == AV_CODEC_ID_MP1 || sound.codec_id == AV_CODEC_ID_MP2 ||
           sound.codec_id == AV_CODEC_ID_MP3;
}

// The container's duration of the sound in seconds, unless it is a guess
// from the bit rate.
std::optional<double> ClaimedDuration(const OpenSound& sound) {
    if (sound.container->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        return std::nullopt;
    }
    const AVStream& stream = sound.stream();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    if (sound.container->duration != AV_NOPTS_VALUE && sound.container->duration > 0) {
        return static_cast<double>(sound.container->duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

// Samples the decoder drops from the start and from the end of a packet.
struct Dropped {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

Dropped DroppedSamples(const AVPacket& packet) {
    std::size_t size = 0;
    const std::uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 8) return {};
    return {AV_RL32(skip), AV_RL32(skip + 4)};
}

// What the tail check learns: where the sound's packets end, and how many
// samples the decoder drops there.
struct Tail {
    double end = 0;
    std::int64_t droppedAtEnd = 0;
};

// Reads the sound's packets from a little before the claimed end: a short
// read instead of a pass through the whole file. Nothing when there are none.
std::optional<Tail> ReadTail(OpenSound& sound, double claimed) {
    const AVStream& stream = sound.stream();
    double tb = av_q2d(stream.time_base);
    std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    const std::int64_t target =
        SaturatingInt64(static_cast<double>(start) + std::max(0.0, claimed - kTailSeconds) / tb);
    if (av_seek_frame(sound.container.get(), sound.index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return std::nullopt;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    std::optional<Tail> tail;
    while (av_read_frame(sound.container.get(), packet.get()) >= 0) {
        if (packet->stream_index == sound.index && packet->pts != AV_NOPTS_VALUE) {
            const double end = (static_cast<double>(packet->pts) - static_cast<double>(start) +
                                static_cast<double>(std::max<std::int64_t>(packet->duration, 0))) *
                               tb;
            if (!tail || end >= tail->end) tail = Tail{end, DroppedSamples(*packet).end};
        }
        av_packet_unref(packet.get());
    }
    return tail;
}

// Samples the decoder drops at the start of the sound.
std::int64_t DroppedAtStart(OpenSound& sound) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return 0;
    std::int64_t dropped = 0;
    while (av_read_frame(sound.container.get(), packet.get()) >= 0) {
        bool ours = packet->stream_index == sound.index;
        if (ours) dropped = DroppedSamples(*packet).start;
        av_packet_unref(packet.get());
        if (ours) break;
    }
    return dropped;
}

// The container's claim, when the file really holds sound up to it, less
// the samples the decoder drops.
std::optional<double> TrustedClaim(const std::filesystem::path& path) {
    auto sound = Open(path);
    if (!sound) return std::nullopt;
    auto claimed = ClaimedDuration(*sound);
    if (!claimed) return std::nullopt;
    const AVCodecParameters& codec = *sound->stream().codecpar;
    std::int64_t droppedAtStart =
        IsMpegAudio(codec) ? DroppedAtStart(*sound) : codec.initial_padding;
    auto tail = ReadTail(*sound, *claimed);
    if (!tail || tail->end < *claimed - kTailTolerance ||
        tail->end > *claimed + kPastClaimTolerance) {
        return std::nullopt;
    }
    std::int64_t dropped = droppedAtStart + (IsMpegAudio(codec) ? tail->droppedAtEnd : 0);
    return std::max(*claimed - static_cast<double>(dropped) / sound->rate(), 0.0);
}

// Decodes the whole sound and counts it.
std::optional<double> DecodedDuration(const std::filesystem::path& path) {
    auto sound = Open(path);
    if (!sound) return std::nullopt;
    CodecPtr decoder = OpenStreamDecoder(sound->stream(), nullptr);
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame) return std::nullopt;
    FrameReader frames(*sound->container, *decoder, sound->index);
    double seconds = 0;
    while (frames.Next(*frame)) {
        if (frame->sample_rate > 0)
            seconds += static_cast<double>(frame->nb_samples) / frame->sample_rate;
    }
    return seconds;
}

}  // namespace

std::optional<double> MeasureSoundDuration(const std::filesystem::path& path) {
    if (auto trusted = TrustedClaim(path)) return trusted;
    return DecodedDuration(path);
}

}  // namespace platform::ffmpeg
