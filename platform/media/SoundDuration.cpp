#include "platform/media/SoundDuration.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/media/FfmpegInput.h"
#include "platform/media/FileFigures.h"
#include "platform/media/FrameReader.h"
#include "platform/media/SoundTimeline.h"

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

bool Wanted(const StillWanted& stillWanted) { return !stillWanted || stillWanted(); }

// stillWanted asked until it first says no, which then holds without asking
// again: the measurement's own checks and FFmpeg's (inside its reads, its
// seeks and its opening) end at one answer.
StillWanted UntilFirstNo(const StillWanted& stillWanted) {
    if (!stillWanted) return {};
    return [&stillWanted, no = false]() mutable {
        if (!no) no = !stillWanted();
        return !no;
    };
}

struct OpenSound {
    FormatPtr container;
    int index = -1;
    SoundTimeline timeline;
    const AVStream& stream() const { return *container->streams[index]; }
    int rate() const { return stream().codecpar->sample_rate; }
};

// The sound of an opened container, the other streams left unread.
std::optional<OpenSound> SoundOf(const std::filesystem::path& path, FormatPtr container) {
    OpenSound sound;
    sound.container = std::move(container);
    if (!sound.container) return std::nullopt;
    sound.index = SoundStreamIndex(*sound.container);
    if (sound.index < 0 || sound.rate() <= 0) return std::nullopt;
    sound.timeline = TimelineOf(path, *sound.container, sound.stream());
    for (unsigned i = 0; i < sound.container->nb_streams; ++i) {
        if (static_cast<int>(i) != sound.index) {
            sound.container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return sound;
}

// Asked by FFmpeg while it reads or seeks inside one call (a seek in an MP3
// reads every packet before the target): a measurement no longer wanted
// stops there too.
int Interrupted(void* stillWanted) {
    return Wanted(*static_cast<const StillWanted*>(stillWanted)) ? 0 : 1;
}

// The file opened for the steps of a measurement: the container and the
// decoder the file's opener left unused first, then the file opened anew. A
// step that reads nothing from the container leaves it for the next. Every
// container it gives stops reading once stillWanted turns false.
class SoundOpener {
  public:
    SoundOpener(const std::filesystem::path& path, UnusedOpening unused,
                const StillWanted& stillWanted)
        : path_(path), unused_(std::move(unused)), stillWanted_(stillWanted) {}

    std::optional<OpenSound> Take() {
        const AVIOInterruptCB interrupt =
            stillWanted_ ? AVIOInterruptCB{&Interrupted, const_cast<StillWanted*>(&stillWanted_)}
                         : AVIOInterruptCB{};
        FormatPtr container = unused_.container ? std::move(unused_.container)
                                                : OpenContainer(path_, &failure_, interrupt);
        if (container) container->interrupt_callback = interrupt;
        return SoundOf(path_, std::move(container));
    }
    // The container of a step that read nothing from it.
    void Leave(OpenSound&& sound) { unused_.container = std::move(sound.container); }
    // A decoder for the file's sound, never fed.
    CodecPtr Decoder(const AVStream& stream) {
        return unused_.decoder ? std::move(unused_.decoder) : OpenStreamDecoder(stream, nullptr);
    }
    // Why the file could not be opened the last time it was tried.
    const std::string& failure() const { return failure_; }

  private:
    const std::filesystem::path& path_;
    UnusedOpening unused_;
    const StillWanted& stillWanted_;
    std::string failure_;
};

// MPEG audio headers count whole frames, the encoder's delay and padding
// included; the decoder drops both, as the packets tell it.
bool IsMpegAudio(const AVCodecParameters& sound) {
    return sound.codec_id == AV_CODEC_ID_MP1 || sound.codec_id == AV_CODEC_ID_MP2 ||
           sound.codec_id == AV_CODEC_ID_MP3;
}

// The container's duration of the sound in samples at its own rate, unless
// it is a guess from the bit rate.
std::optional<std::int64_t> ClaimedSamples(const OpenSound& sound) {
    if (sound.container->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        return std::nullopt;
    }
    const AVStream& stream = sound.stream();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return SaturatingRescale(stream.duration, stream.time_base, AVRational{1, sound.rate()});
    }
    if (sound.container->duration != AV_NOPTS_VALUE && sound.container->duration > 0) {
        return SaturatingRescale(sound.container->duration, AV_TIME_BASE_Q,
                                 AVRational{1, sound.rate()});
    }
    return std::nullopt;
}

// A length in samples at the sound's own rate, turned into seconds once.
struct SampleCount {
    std::int64_t samples = 0;
    int rate = 0;
    double Seconds() const { return static_cast<double>(samples) / rate; }
};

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

// Vorbis's decoder gives nothing for the first packet: its sound starts
// where that packet ends (a short song in Ogg times its first packet from
// 0, not from before it).
bool FirstPacketSilent(const AVCodecParameters& sound) {
    return sound.codec_id == AV_CODEC_ID_VORBIS;
}

// Where the sound the decoder gives starts, in the stream's time base: the
// stream's start, or the end of a first packet that gives nothing.
std::int64_t SoundStart(const AVStream& stream, std::int64_t firstPts, std::int64_t firstDuration) {
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    if (!FirstPacketSilent(*stream.codecpar) || firstPts == AV_NOPTS_VALUE) return start;
    return std::max(start, SaturatingSum(firstPts, std::max<std::int64_t>(firstDuration, 0)));
}

// Samples the decoder drops at the start of the sound: those the first
// packet tells it to skip, or the first packet's sound where it gives none.
std::int64_t DroppedAtStart(OpenSound& sound) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return 0;
    const AVStream& stream = sound.stream();
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    std::int64_t dropped = 0;
    while (av_read_frame(sound.container.get(), packet.get()) >= 0) {
        bool ours = packet->stream_index == sound.index;
        if (ours) {
            const std::int64_t silent =
                SaturatingDifference(SoundStart(stream, packet->pts, packet->duration), start);
            dropped = SaturatingSum(
                DroppedSamples(*packet).start,
                SaturatingRescale(silent, stream.time_base, AVRational{1, sound.rate()}));
        }
        av_packet_unref(packet.get());
        if (ours) break;
    }
    return dropped;
}

// Where the decoded sound ends, in samples from the song's time 0, found by
// decoding the sound from a little before the claimed end; nothing when
// nothing comes from there.
std::optional<std::int64_t> DecodedEnd(SoundOpener& opener, OpenSound& sound, double claimed) {
    const AVStream& stream = sound.stream();
    const double tb = av_q2d(stream.time_base);
    const std::int64_t target = SaturatingInt64(static_cast<double>(sound.timeline.origin) +
                                                std::max(0.0, claimed - kTailSeconds) / tb);
    CodecPtr decoder = opener.Decoder(stream);
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame ||
        av_seek_frame(sound.container.get(), sound.index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return std::nullopt;
    }
    FrameReader frames(*sound.container, *decoder, sound.index, sound.timeline);
    std::optional<std::int64_t> end;
    while (frames.Next(*frame)) {
        if (frame->pts == AV_NOPTS_VALUE || frame->sample_rate <= 0) continue;
        const std::int64_t frameStart =
            SaturatingRescale(SaturatingDifference(frame->pts, sound.timeline.origin),
                              stream.time_base, AVRational{1, sound.rate()});
        const std::int64_t frameEnd = SaturatingSum(
            frameStart, av_rescale(frame->nb_samples, sound.rate(), frame->sample_rate));
        end = std::max(end.value_or(0), frameEnd);
    }
    return end;
}

// An MP4's length: its track's duration is already the edit list's, with
// the delay and the padding left out, and the decoder gives no sound past
// it. It holds when the sound decoded from the last seconds really ends
// there, or a little before it where the edit list reaches past the media
// (the decoder's end then, with no silence added).
std::optional<SampleCount> Mp4Length(SoundOpener& opener, OpenSound& sound) {
    if (sound.timeline.end == AV_NOPTS_VALUE) return std::nullopt;
    const AVRational samples{1, sound.rate()};
    const std::int64_t claimed =
        SaturatingRescale(SaturatingDifference(sound.timeline.end, sound.timeline.origin),
                          sound.stream().time_base, samples);
    const auto end = DecodedEnd(opener, sound, static_cast<double>(claimed) / sound.rate());
    if (!end ||
        static_cast<double>(SaturatingDifference(claimed, *end)) > kTailTolerance * sound.rate()) {
        return std::nullopt;
    }
    return SampleCount{std::min(claimed, *end), sound.rate()};
}

// The container's claim, when the file really holds sound up to it, less
// the samples the decoder drops: in samples, so that a whole second stays
// one.
std::optional<SampleCount> TrustedClaim(SoundOpener& opener) {
    auto sound = opener.Take();
    if (!sound) return std::nullopt;
    if (sound->timeline.lengthByDecoding) {
        opener.Leave(std::move(*sound));
        return std::nullopt;
    }
    if (IsMp4Family(*sound->container)) return Mp4Length(opener, *sound);
    auto claimedSamples = ClaimedSamples(*sound);
    if (!claimedSamples) {
        opener.Leave(std::move(*sound));
        return std::nullopt;
    }
    const double claimed = static_cast<double>(*claimedSamples) / sound->rate();
    const AVCodecParameters& codec = *sound->stream().codecpar;
    std::int64_t droppedAtStart = IsMpegAudio(codec) || FirstPacketSilent(codec)
                                      ? DroppedAtStart(*sound)
                                      : codec.initial_padding;
    auto tail = ReadTail(*sound, claimed);
    if (!tail || tail->end < claimed - kTailTolerance ||
        tail->end > claimed + kPastClaimTolerance) {
        return std::nullopt;
    }
    const std::int64_t dropped =
        SaturatingSum(droppedAtStart, IsMpegAudio(codec) ? tail->droppedAtEnd : 0);
    return SampleCount{std::max<std::int64_t>(SaturatingDifference(*claimedSamples, dropped), 0),
                       sound->rate()};
}

// Whether an MPEG audio packet starts with a frame header the decoder
// takes: a packet glued from the ends of two joined songs does not, and the
// decoder gives nothing for it.
bool DecodableMpegPacket(const std::uint8_t* data, int size) {
    if (size < 4) return false;
    const std::uint32_t header = AV_RB32(data);
    return (header & 0xFFE00000u) == 0xFFE00000u  // frame sync
           && ((header >> 17) & 3) != 0           // a layer
           && ((header >> 12) & 0xF) != 0xF       // a bit rate
           && ((header >> 10) & 3) != 3;          // a sample rate
}

// Whether the stream's timestamps count single samples: Matroska's whole
// milliseconds, for one, do not.
bool SampleExactTimeBase(const AVStream& stream, int rate) {
    const std::int64_t perSample = std::int64_t{stream.time_base.num} * rate;
    return stream.time_base.num > 0 && perSample > 0 && stream.time_base.den % perSample == 0;
}

// Samples the decoder gives for a packet on its own (codecs whose packets
// need no earlier ones): a packet cut short by a truncated file gives none.
std::int64_t DecodedAlone(CodecPtr decoder, const AVPacket& packet) {
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame) return 0;
    std::int64_t samples = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    if (avcodec_send_packet(decoder.get(), &packet) >= 0) drain();
    if (avcodec_send_packet(decoder.get(), nullptr) >= 0) drain();
    return samples;
}

// Why a count has no figure: a packet without duration or a sound whose
// length only decoding tells, or the caller gave up (nothing more to try).
enum class NoCount { NoDurations, Unreadable, Cancelled };

struct Count {
    std::int64_t samples = 0;
    std::optional<NoCount> none;
    int rate = 0;  // the sound's own
};

Count SamplesFromPackets(SoundOpener& opener, const StillWanted& stillWanted) {
    auto sound = opener.Take();
    PacketPtr packet(av_packet_alloc());
    if (!sound || !packet) return {0, NoCount::Unreadable};
    const AVStream& stream = sound->stream();
    const bool mpeg = IsMpegAudio(*stream.codecpar);
    // Ogg pages' positions already cut the last packet's duration to what the
    // decoder gives, and the decoder gives nothing before time 0: the sound
    // ends where the last packet does.
    const bool timed = std::string_view(sound->container->iformat->name) == "ogg";
    std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    bool first = true;
    if (sound->timeline.lengthByDecoding || !SampleExactTimeBase(stream, sound->rate())) {
        opener.Leave(std::move(*sound));
        return {0, NoCount::NoDurations};
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
    const bool standalone = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    PacketPtr last(av_packet_alloc());
    if (!last) return {0, NoCount::Unreadable};
    std::int64_t total = 0;  // in the stream's time base
    std::int64_t end = start;
    std::int64_t dropped = 0;
    while (av_read_frame(sound->container.get(), packet.get()) >= 0) {
        if (standalone && packet->stream_index == sound->index) {
            av_packet_unref(last.get());
            av_packet_ref(last.get(), packet.get());
        }
        const bool ours = packet->stream_index == sound->index &&
                          (!mpeg || DecodableMpegPacket(packet->data, packet->size));
        const std::int64_t duration = packet->duration;
        const std::int64_t pts = packet->pts;
        const Dropped drop = ours ? DroppedSamples(*packet) : Dropped{};
        av_packet_unref(packet.get());
        if (!Wanted(stillWanted)) return {0, NoCount::Cancelled};
        if (!ours) continue;
        // Times and durations that add up past the range tell no length:
        // only decoding can.
        const auto sum = CheckedSum(total, duration);
        const auto packetEnd = CheckedSum(pts, duration);
        if (duration <= 0 || (timed && pts == AV_NOPTS_VALUE) || !sum || (timed && !packetEnd)) {
            return {0, NoCount::NoDurations};
        }
        total = *sum;
        if (timed && first) start = SoundStart(stream, pts, duration);
        first = false;
        if (timed) end = std::max(end, *packetEnd);
        dropped = SaturatingSum(dropped, drop.start + drop.end);
    }
    const AVRational samplesBase{1, sound->rate()};
    const auto timedLength = CheckedDifference(end, start);
    if (timed && !timedLength) return {0, NoCount::NoDurations};
    std::int64_t samples =
        timed ? SaturatingRescale(std::max(*timedLength, std::int64_t{0}), stream.time_base,
                                  samplesBase)
              : SaturatingDifference(SaturatingRescale(total, stream.time_base, samplesBase),
                                     dropped);
    // The last packet of a truncated file counts only what it decodes to.
    if (standalone && !timed && last->size > 0) {
        const std::int64_t told = SaturatingRescale(last->duration, stream.time_base, samplesBase) -
                                  DroppedSamples(*last).start - DroppedSamples(*last).end;
        samples = SaturatingSum(
            samples, SaturatingDifference(DecodedAlone(opener.Decoder(stream), *last), told));
    }
    // The silence the song opens with, which no packet carries; a song
    // without sound opens with none (an edit past the media after an empty
    // edit is no song of silence).
    if (samples > 0) samples = SaturatingSum(samples, sound->timeline.LeadSamples(sound->rate()));
    return {std::max<std::int64_t>(samples, 0), std::nullopt, sound->rate()};
}

// Decodes the whole sound and counts it: samples, and seconds turned from
// the samples of each rate once (a rate that changes on the way is counted
// right).
struct Decoded {
    std::int64_t samples = 0;
    double seconds = 0;
};

std::optional<Decoded> Decode(SoundOpener& opener, const StillWanted& stillWanted) {
    auto sound = opener.Take();
    if (!sound) return std::nullopt;
    CodecPtr decoder = opener.Decoder(sound->stream());
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame) return std::nullopt;
    FrameReader frames(*sound->container, *decoder, sound->index, sound->timeline);
    Decoded decoded;
    SampleCount run;  // the samples since the rate last changed
    while (frames.Next(*frame)) {
        if (!Wanted(stillWanted)) return std::nullopt;
        decoded.samples += frame->nb_samples;
        if (frame->sample_rate <= 0) continue;
        if (frame->sample_rate != run.rate) {
            if (run.rate > 0) decoded.seconds += run.Seconds();
            run = {0, frame->sample_rate};
        }
        run.samples += frame->nb_samples;
    }
    if (run.rate > 0) decoded.seconds += run.Seconds();
    return decoded;
}

}  // namespace

std::optional<std::int64_t> SoundSamplesFromPackets(const std::filesystem::path& path,
                                                    const StillWanted& asked) {
    const StillWanted stillWanted = UntilFirstNo(asked);
    SoundOpener opener(path, {}, stillWanted);
    const Count count = SamplesFromPackets(opener, stillWanted);
    if (count.none) return std::nullopt;
    return count.samples;
}

std::optional<std::int64_t> SoundSamplesDecoded(const std::filesystem::path& path,
                                                const StillWanted& asked) {
    const StillWanted stillWanted = UntilFirstNo(asked);
    SoundOpener opener(path, {}, stillWanted);
    auto decoded = Decode(opener, stillWanted);
    if (!decoded) return std::nullopt;
    return decoded->samples;
}

std::optional<double> MeasureSoundDuration(const std::filesystem::path& path,
                                           const StillWanted& stillWanted) {
    return MeasureSoundDuration(path, UnusedOpening{}, stillWanted);
}

std::optional<double> MeasureSoundDuration(const std::filesystem::path& path, UnusedOpening unused,
                                           const StillWanted& asked, std::string* why) {
    const StillWanted stillWanted = UntilFirstNo(asked);
    SoundOpener opener(path, std::move(unused), stillWanted);
    const auto measured = [&]() -> std::optional<double> {
        if (auto trusted = TrustedClaim(opener)) {
            return trusted->Seconds();
        }
        if (!Wanted(stillWanted)) return std::nullopt;
        const Count count = SamplesFromPackets(opener, stillWanted);
        if (!count.none) return static_cast<double>(count.samples) / count.rate;
        if (count.none != NoCount::NoDurations) return std::nullopt;
        auto decoded = Decode(opener, stillWanted);
        if (!decoded) return std::nullopt;
        return decoded->seconds;
    }();
    if (!measured) SetReason(why, opener.failure());
    return measured;
}

}  // namespace platform::ffmpeg
