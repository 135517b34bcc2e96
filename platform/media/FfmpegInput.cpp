/*
 * Wraps the FFmpeg steps every reader shares. These are a one-time library setup, opening a local
 * file's container after checking its kind, size, fragment damage and sound format, choosing the
 * sound stream, estimating a length and opening a decoder. Each failure returns null and leaves
 * one sentence for the user in reason through SetReason. OpenContainer calls PrepareLibrary
 * itself, so callers need no order of their own.
 */
#include "platform/media/FfmpegInput.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/media/Mp4Fragments.h"

namespace platform::ffmpeg {

namespace {

// What FFmpeg is given to open: a local file always through its file
// protocol with the absolute path, so that a name holding a colon
// ("take:2.wav") is never taken for another protocol.
std::string LocalFileUrl(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When the absolute path cannot be made, the given path is used as is. Run from /music,
    // "take:2.wav" becomes "file:/music/take:2.wav".
    return "file:" + (ec ? path : absolute).string();
}

}  // namespace

void PrepareLibrary() {
    static std::once_flag once;
    // call_once runs the setup once, even when several threads open files at the same time.
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        // Caps every single FFmpeg allocation in the process at kLargestLibraryBlock bytes.
        av_max_alloc(kLargestLibraryBlock);
    });
}

std::int64_t SaturatingInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // 2^63 is the first double beyond the range.
    if (value >= 9223372036854775808.0) return kMax;
    if (value <= -9223372036854775808.0) return kMin;
    return static_cast<std::int64_t>(value);
}

bool CheckSoundFormat(const AVCodecParameters& sound, std::string* reason) {
    const int channels = sound.ch_layout.nb_channels;
    const int rate = sound.sample_rate;
    if (channels <= 0 || rate <= 0) {
        SetReason(reason, "The sound's channel count or rate is unknown.");
        return false;
    }
    if (channels > kMaxSoundChannels) {
        SetReason(reason, "The sound claims " + std::to_string(channels) + " channels; at most " +
                              std::to_string(kMaxSoundChannels) + " can be read.");
        return false;
    }
    if (rate < kMinSoundRate || rate > kMaxSoundRate) {
        const bool low = rate < kMinSoundRate;
        SetReason(reason, "The sample rate " + std::to_string(rate) + " Hz is " +
                              (low ? "below " : "above ") +
                              std::to_string(low ? kMinSoundRate : kMaxSoundRate) + " Hz.");
        return false;
    }
    return true;
}

namespace {

// FFmpeg stops its blocking I/O when this returns nonzero.
int StopIsSet(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

}  // namespace

AVIOInterruptCB InterruptOnceSet(const std::atomic<bool>& stop) {
    // The cast only fits the void* opaque field; the flag is only ever loaded. Its address is
    // stored, so the flag must outlive every use of the callback.
    return {&StopIsSet, const_cast<std::atomic<bool>*>(&stop)};
}

FormatPtr OpenContainer(const std::filesystem::path& path, std::string* reason,
                        const AVIOInterruptCB& interrupt) {
    PrepareLibrary();
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // An error reading the status is reported as a missing file.
    if (ec || !std::filesystem::exists(status)) {
        SetReason(reason, "The file does not exist.");
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        SetReason(reason, "It is a folder, not a file.");
        return nullptr;
    }
    // Pipes and devices could block the reader forever.
    if (!std::filesystem::is_regular_file(status)) {
        SetReason(reason, "It is not a regular file.");
        return nullptr;
    }
    // A size that cannot be read is also reported as empty.
    if (std::filesystem::file_size(path, ec) == 0 || ec) {
        SetReason(reason, "The file is empty.");
        return nullptr;
    }
    // A fragmented MP4 whose runs claim more packets than it holds would
    // hold up the reader for seconds inside FFmpeg's open: refused first.
    if (std::optional<std::string> damage = FragmentsDamage(path)) {
        SetReason(reason, std::move(*damage));
        return nullptr;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        SetReason(reason, "There is no memory to open the file.");
        return nullptr;
    }
    // Set before opening, so both the open and the stream search can be interrupted.
    raw->interrupt_callback = interrupt;
    // Frees raw when it fails.
    int err = avformat_open_input(&raw, LocalFileUrl(path).c_str(), nullptr, nullptr);
    // Only access and I/O errors name their cause; any other failure reads as an unknown format.
    if (err == AVERROR(EACCES) || err == AVERROR(EIO)) {
        SetReason(reason, "The file cannot be read (" + ErrorText(err) + ").");
        return nullptr;
    }
    if (err < 0) {
        SetReason(reason, "The file is not a song or movie that can be read.");
        return nullptr;
    }
    // From here on, FormatPtr frees the container on every early return.
    FormatPtr container(raw);
    err = avformat_find_stream_info(container.get(), nullptr);
    if (err < 0) {
        SetReason(reason, "The file's streams cannot be read (" + ErrorText(err) + ").");
        return nullptr;
    }
    // Every reader sizes its buffers by the sound's rate and channel count:
    // a header that claims impossible ones is refused here, once for all.
    const int sound = SoundStreamIndex(*container);
    // A container without sound passes; only a sound stream is checked.
    if (sound >= 0 && !CheckSoundFormat(*container->streams[sound]->codecpar, reason)) {
        return nullptr;
    }
    return container;
}

int SoundStreamIndex(const AVFormatContext& container) {
    int first = -1;
    for (unsigned i = 0; i < container.nb_streams; ++i) {
        const AVStream& stream = *container.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // A default audio stream wins over earlier ones. With video 0, audio 1 and a default audio
        // 2, the result is 2; it is -1 when there is no audio.
        if (stream.disposition & AV_DISPOSITION_DEFAULT) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

double EstimatedSeconds(const AVFormatContext& container, const AVStream& stream) {
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        // Counts in the stream's time base: 441000 at 1/44100 gives 10 seconds. The container's
        // duration below counts AV_TIME_BASE units.
        return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    if (container.duration != AV_NOPTS_VALUE && container.duration > 0) {
        return static_cast<double>(container.duration) / AV_TIME_BASE;
    }
    return 0;
}

bool IsAttachedPicture(const AVStream& stream) {
    return (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

CodecPtr OpenStreamDecoder(const AVStream& stream, std::string* reason) {
    return OpenDecoder(*stream.codecpar, stream.time_base, reason);
}

CodecPtr OpenDecoder(const AVCodecParameters& params, AVRational timeBase, std::string* reason) {
    const AVCodec* codec = avcodec_find_decoder(params.codec_id);
    if (!codec) {
        SetReason(reason, "The sound's format (" + std::string(avcodec_get_name(params.codec_id)) +
                              ") cannot be decoded.");
        return nullptr;
    }
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) {
        SetReason(reason, "Out of memory.");
        return nullptr;
    }
    int err = avcodec_parameters_to_context(decoder.get(), &params);
    if (err >= 0) {
        decoder->pkt_timebase = timeBase;
        // Limits the decoder to one thread, so FFmpeg adds no frame or slice threads.
        decoder->thread_count = 1;
        err = avcodec_open2(decoder.get(), codec, nullptr);
    }
    // A failure of either the parameter copy or the open gives the same message, and CodecPtr
    // frees the context on return.
    if (err < 0) {
        SetReason(reason, "The sound's decoder cannot start (" + ErrorText(err) + ").");
        return nullptr;
    }
    return decoder;
}

}  // namespace platform::ffmpeg
