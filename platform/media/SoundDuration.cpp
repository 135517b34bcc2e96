#include "platform/media/SoundDuration.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include "platform/media/FfmpegInput.h"
#include "platform/media/SoundStream.h"

namespace platform::ffmpeg {

namespace {

// How far before the claimed end the tail check starts reading, and how short
// of it the sound may stop and still count as reaching it.
constexpr double kTailSeconds = 2.0;
constexpr double kTailTolerance = 0.05;

struct OpenSound {
    FormatPtr container;
    int index = -1;
    const AVStream& stream() const { return *container->streams[index]; }
};

std::optional<OpenSound> Open(const std::filesystem::path& path) {
    OpenSound sound;
    sound.container = OpenContainer(path, nullptr);
    if (!sound.container) return std::nullopt;
    sound.index = SoundStreamIndex(*sound.container);
    if (sound.index < 0 || sound.stream().codecpar->sample_rate <= 0) return std::nullopt;
    for (unsigned i = 0; i < sound.container->nb_streams; ++i) {
        if (static_cast<int>(i) != sound.index) {
            sound.container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return sound;
}

std::int64_t StartTime(const AVStream& stream) {
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
}

// MPEG audio headers count whole frames, the encoder's delay and padding
// included, which the decoder leaves out; the packets tell both.
bool IsMpegAudio(const AVCodecParameters& sound) {
    return sound.codec_id == AV_CODEC_ID_MP1 || sound.codec_id == AV_CODEC_ID_MP2 ||
           sound.codec_id == AV_CODEC_ID_MP3;
}

// The container's duration of the sound in seconds, when it has one that is
// neither a guess from the bit rate nor a count of MPEG audio frames.
std::optional<double> ClaimedDuration(const OpenSound& sound) {
    const AVStream& stream = sound.stream();
    if (sound.container->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
        IsMpegAudio(*stream.codecpar)) {
        return std::nullopt;
    }
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    if (sound.container->duration != AV_NOPTS_VALUE && sound.container->duration > 0) {
        return static_cast<double>(sound.container->duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

// Whether the sound's packets really run up to the claimed end: a short read
// near the end instead of a pass through the whole file.
bool TailReaches(OpenSound& sound, double claimed) {
    const AVStream& stream = sound.stream();
    double tb = av_q2d(stream.time_base);
    std::int64_t start = StartTime(stream);
    auto target = start + static_cast<std::int64_t>(std::max(0.0, claimed - kTailSeconds) / tb);
    if (av_seek_frame(sound.container.get(), sound.index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    std::optional<std::int64_t> end;
    while (av_read_frame(sound.container.get(), packet.get()) >= 0) {
        if (packet->stream_index == sound.index && packet->pts != AV_NOPTS_VALUE) {
            std::int64_t packetEnd = packet->pts + std::max<std::int64_t>(packet->duration, 0);
            end = std::max(end.value_or(packetEnd), packetEnd);
        }
        av_packet_unref(packet.get());
    }
    return end && static_cast<double>(*end - start) * tb >= claimed - kTailTolerance;
}

// Samples the decoder drops from the start and the end of a packet.
std::int64_t DroppedSamples(const AVPacket& packet) {
    std::size_t size = 0;
    const std::uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 8) return 0;
    return std::int64_t{AV_RL32(skip)} + std::int64_t{AV_RL32(skip + 4)};
}

// The sum of the sound's packet lengths less what the decoder drops; nothing
// when a packet does not tell its length.
std::optional<double> CountPackets(OpenSound& sound) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    std::int64_t total = 0;
    std::int64_t dropped = 0;
    bool known = true;
    while (known && av_read_frame(sound.container.get(), packet.get()) >= 0) {
        if (packet->stream_index == sound.index) {
            known = packet->duration > 0;
            total += packet->duration;
            dropped += DroppedSamples(*packet);
        }
        av_packet_unref(packet.get());
    }
    if (!known) return std::nullopt;
    const AVStream& stream = sound.stream();
    double seconds = static_cast<double>(total) * av_q2d(stream.time_base) -
                     static_cast<double>(dropped) / stream.codecpar->sample_rate;
    return std::max(seconds, 0.0);
}

std::optional<double> CountDecodedFrames(const std::filesystem::path& path) {
    auto stream = SoundStream::Open(path, SampleKind::Int16, 0, 0, nullptr);
    if (!stream) return std::nullopt;
    std::vector<std::int16_t> scratch(8192 * static_cast<std::size_t>(stream->channels()));
    std::int64_t frames = 0;
    while (std::size_t got = stream->Read(scratch.data(), 8192)) {
        frames += static_cast<std::int64_t>(got);
    }
    return static_cast<double>(frames) / stream->rate();
}

}  // namespace

std::optional<double> MeasureSoundDuration(const std::filesystem::path& path) {
    auto sound = Open(path);
    if (!sound) return std::nullopt;
    if (auto claimed = ClaimedDuration(*sound)) {
        // Some containers count the codec's start-up samples, which the
        // decoder drops.
        double padding = static_cast<double>(sound->stream().codecpar->initial_padding) /
                         sound->stream().codecpar->sample_rate;
        if (TailReaches(*sound, *claimed)) return std::max(*claimed - padding, 0.0);
        sound = Open(path);
        if (!sound) return std::nullopt;
    }
    if (auto counted = CountPackets(*sound)) return counted;
    return CountDecodedFrames(path);
}

}  // namespace platform::ffmpeg
