/*
 * Builds media files for tests with FFmpeg's libraries: tones and given samples encoded into many
 * containers, hand-written WAV files, packet copies and repeats of existing songs, short movies,
 * and MP4 files edited box by box. Encoding flows from a sound or picture source through an
 * Encoder, which owns one codec and its stream, into an Output, which owns the muxer. Every stream
 * must be added before Output::Start, and every encoder flushed with a null frame before
 * Output::Finish. Mp4Boxes holds a whole MP4 in memory so that box edits keep sizes and file
 * offsets consistent. Two functions measure a file's decoded length, and failures throw
 * std::runtime_error.
 */
#include "tests/support/MediaFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "platform/media/AudioDecoder.h"
#include "platform/media/FfmpegPtr.h"

namespace testsupport {

namespace {

using platform::ffmpeg::CodecPtr;
using platform::ffmpeg::FormatPtr;
using platform::ffmpeg::FramePtr;
using platform::ffmpeg::PacketPtr;

constexpr double kPi = 3.14159265358979323846;
// Tiny pictures keep video encoding fast; the rate of 25 sets both the time base and the frame
// rate.
constexpr int kVideoWidth = 64;
constexpr int kVideoHeight = 48;
constexpr int kVideoRate = 25;

// Every failure goes through here; a negative FFmpeg code adds FFmpeg's own text, so the log shows
// which call failed.
[[noreturn]] void Fail(const std::string& what, int err = 0) {
    std::string text = "media fixture: " + what;
    if (err < 0) text += " (" + platform::ffmpeg::ErrorText(err) + ")";
    throw std::runtime_error(text);
}

void Check(int err, const std::string& what) {
    if (err < 0) Fail(what, err);
}

// At amplitude 0.5 the peak is lround(16383.5), which gives 16384, since lround rounds halves away
// from zero.
std::int16_t ToneSample(std::int64_t frame, int rate, double toneHz, double amplitude) {
    double v = amplitude * std::sin(2 * kPi * toneHz * static_cast<double>(frame) / rate);
    return static_cast<std::int16_t>(std::lround(v * 32767));
}

// --- WAV -------------------------------------------------------------------

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    // Little-endian: 0x1234 in 2 bytes pushes 0x34 and then 0x12.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Writes a 44-byte PCM 16-bit header and then the samples; claimedFrames lets the header's sizes
// disagree with the samples actually written.
void WriteWavFile(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                  int channels, int rate, std::uint32_t claimedFrames) {
    if (channels <= 0 || rate <= 0) Fail("bad WAV format");
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    // The product is taken in 64 bits so that a large claim cannot wrap before it is clamped.
    const std::uint64_t claimedBytes = std::uint64_t{claimedFrames} * blockAlign;
    const auto dataBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(claimedBytes, 0xFFFFFFF0u));
    std::string out;
    out += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the claimed data.
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<std::uint32_t>(channels), 2);
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    // The byte rate is rate × block align; for 16-bit stereo at 44100 Hz that is 44100 × 4 =
    // 176400.
    PutLe(out, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    // The cast to uint16 keeps the two's-complement bits, so negative samples are stored
    // correctly.
    for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Checking the stream once after the write catches both a failed open and a failed write.
    if (!file) Fail("cannot write " + path.string());
}

// --- Muxing ----------------------------------------------------------------

// A file being written by one of FFmpeg's muxers.
class Output {
  public:
    // The muxer is chosen by name; the path is used again by Start to open the file.
    Output(const std::filesystem::path& path, const char* formatName) : path_(path) {
        Check(avformat_alloc_output_context2(&ctx_, nullptr, formatName, path.c_str()),
              std::string("no muxer ") + formatName);
    }
    // Closes the file when Start opened it but Finish did not run, as after a thrown failure, then
    // frees the context along with its streams.
    ~Output() {
        if (ctx_->pb) avio_closep(&ctx_->pb);
        avformat_free_context(ctx_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Containers that keep codec setup in their header need the encoder to produce it out of band,
    // so Encoder::Open asks this before opening.
    bool wantsGlobalHeader() const { return ctx_->oformat->flags & AVFMT_GLOBALHEADER; }

    AVStream* AddStream() {
        AVStream* stream = avformat_new_stream(ctx_, nullptr);
        if (!stream) Fail("cannot add a stream");
        return stream;
    }

    // The header must follow every AddStream; entries of options the muxer does not use stay in
    // the dictionary, for the caller to free.
    void Start(AVDictionary** options) {
        Check(avio_open(&ctx_->pb, path_.c_str(), AVIO_FLAG_WRITE),
              "cannot create " + path_.string());
        Check(avformat_write_header(ctx_, options), "cannot write the header");
    }
    // Interleaved writing buffers packets and orders them across streams, so the sources need only
    // be roughly in time order.
    void Write(AVPacket* packet) {
        Check(av_interleaved_write_frame(ctx_, packet), "cannot write");
    }
    // After the trailer the file is closed and pb is null, so the destructor does not close it
    // again.
    void Finish() {
        Check(av_write_trailer(ctx_), "cannot finish the file");
        avio_closep(&ctx_->pb);
    }

  private:
    std::filesystem::path path_;
    AVFormatContext* ctx_ = nullptr;
};

// One encoded stream of an Output.
class Encoder {
  public:
    // The encoder is looked up by name, so a name such as libmp3lame needs an FFmpeg built with
    // it, or this fails.
    Encoder(const char* name, Output& output) : output_(output) {
        codec_ = avcodec_find_encoder_by_name(name);
        if (!codec_) Fail(std::string("no encoder ") + name);
        ctx_.reset(avcodec_alloc_context3(codec_));
        if (!ctx_) Fail("out of memory");
    }

    const AVCodec* codec() const { return codec_; }
    AVCodecContext* ctx() { return ctx_.get(); }
    AVStream* stream() { return stream_; }

    // The caller sets the context fields first; the stream is made after opening, so its
    // parameters carry the extradata and frame size the open settled.
    void Open() {
        if (output_.wantsGlobalHeader()) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(ctx_.get(), codec_, nullptr),
              std::string("cannot open encoder ") + codec_->name);
        stream_ = output_.AddStream();
        Check(avcodec_parameters_from_context(stream_->codecpar, ctx_.get()), "stream parameters");
        // The muxer may replace the stream's time base when writing the header, which is why Send
        // rescales every packet.
        stream_->time_base = ctx_->time_base;
    }

    // Encodes frame (nothing: the end) and writes every packet that is ready.
    void Send(AVFrame* frame) {
        // A null frame puts the encoder into draining, after which the loop receives packets until
        // AVERROR_EOF.
        Check(avcodec_send_frame(ctx_.get(), frame), "cannot encode");
        PacketPtr packet(av_packet_alloc());
        while (true) {
            int err = avcodec_receive_packet(ctx_.get(), packet.get());
            // EAGAIN means the encoder needs more input; EOF comes only after a flush.
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
            Check(err, "cannot encode");
            // Packets leave the encoder in its time base, such as 1/44100, and the stream may use
            // another.
            av_packet_rescale_ts(packet.get(), ctx_->time_base, stream_->time_base);
            packet->stream_index = stream_->index;
            // av_interleaved_write_frame takes the packet's contents and resets it, so the same
            // packet is reused for the next receive.
            output_.Write(packet.get());
        }
    }

  private:
    Output& output_;
    const AVCodec* codec_ = nullptr;
    CodecPtr ctx_;
    AVStream* stream_ = nullptr;
};

// The first preferred format that the codec lists wins, so 16-bit integer is chosen whenever
// offered; PutSample handles these families only.
AVSampleFormat PickSampleFormat(const AVCodec* codec) {
    const AVSampleFormat preferred[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_FLTP,
                                        AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32};
    for (AVSampleFormat want : preferred) {
        // A codec that lists no formats leaves sample_fmts null, and this then fails.
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == want) return want;
        }
    }
    Fail(std::string("no usable sample format for ") + codec->name);
}

// Planar formats keep each channel in its own plane indexed by frame, while packed ones
// interleave; in packed stereo, frame 10's second channel is slot 21.
void PutSample(AVFrame& frame, int channel, int index, std::int16_t value) {
    auto format = static_cast<AVSampleFormat>(frame.format);
    bool planar = av_sample_fmt_is_planar(format);
    int channels = frame.ch_layout.nb_channels;
    std::uint8_t* base = frame.extended_data[planar ? channel : 0];
    int slot = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            reinterpret_cast<std::int16_t*>(base)[slot] = value;
            break;
        case AV_SAMPLE_FMT_S32:
            // Multiplying by 65536 moves the value into the top 16 bits, so 16384 becomes
            // 1073741824; for 24-bit output the low byte stays zero.
            reinterpret_cast<std::int32_t*>(base)[slot] = std::int32_t{value} * 65536;
            break;
        case AV_SAMPLE_FMT_FLT:
            // Dividing by 32768 maps the samples into [-1, 1).
            reinterpret_cast<float*>(base)[slot] = static_cast<float>(value) / 32768.0f;
            break;
        default:
            Fail("unexpected sample format");
    }
}

// Sound fed to an audio encoder frame by frame: a tone, or given samples.
class SoundSource {
  public:
    // sampleAt(frame) gives the value of every channel at that frame.
    SoundSource(Encoder& encoder, std::int64_t frames,
                std::function<std::int16_t(std::int64_t)> sampleAt)
        : encoder_(encoder), sampleAt_(std::move(sampleAt)), total_(frames) {
        AVCodecContext* c = encoder.ctx();
        // A frame size of 0 means the encoder takes any count, as PCM does, so 1024 is used.
        frameSize_ = c->frame_size > 0 ? c->frame_size : 1024;
        // Encoders that cannot take a short last frame get it padded with silence: 44100 frames in
        // AAC's 1024 make 43 full frames and a last one of 68 real samples plus 956 zeros.
        padLast_ = !(encoder.codec()->capabilities &
                     (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
    }

    bool done() const { return next_ >= total_; }
    double nextTime() const { return static_cast<double>(next_) / encoder_.ctx()->sample_rate; }
    double seconds() const { return static_cast<double>(total_) / encoder_.ctx()->sample_rate; }

    void EncodeNext() {
        AVCodecContext* c = encoder_.ctx();
        // count holds the real samples; nb_samples may be larger because of padding, but next_
        // advances by count only, so the padding adds no time.
        auto count = static_cast<int>(std::min<std::int64_t>(frameSize_, total_ - next_));
        FramePtr frame(av_frame_alloc());
        frame->nb_samples = padLast_ ? frameSize_ : count;
        frame->format = c->sample_fmt;
        frame->sample_rate = c->sample_rate;
        Check(av_channel_layout_copy(&frame->ch_layout, &c->ch_layout), "layout");
        Check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
        for (int i = 0; i < frame->nb_samples; ++i) {
            std::int16_t v = i < count ? sampleAt_(next_ + i) : 0;
            // Every channel gets the same value.
            for (int ch = 0; ch < c->ch_layout.nb_channels; ++ch) PutSample(*frame, ch, i, v);
        }
        // pts counts samples, matching the 1/rate time base that SetUpAudio sets.
        frame->pts = next_;
        next_ += count;
        encoder_.Send(frame.get());
    }

  private:
    Encoder& encoder_;
    std::function<std::int16_t(std::int64_t)> sampleAt_;
    std::int64_t total_ = 0;
    std::int64_t next_ = 0;
    int frameSize_ = 1024;
    bool padLast_ = false;
};

SoundSource ToneSource(Encoder& encoder, double seconds, double toneHz) {
    const int rate = encoder.ctx()->sample_rate;
    // Seconds round to whole frames, so 2.5 s at 44100 Hz gives 110250; rate and toneHz are
    // captured by value because the source outlives this call.
    return SoundSource(encoder, std::llround(seconds * rate), [rate, toneHz](std::int64_t frame) {
        return ToneSample(frame, rate, toneHz, 0.5);
    });
}

// Must run after the Encoder is built and before any sound is made, because it opens the encoder.
void SetUpAudio(Encoder& encoder, int channels, int rate, int bitsPerSample = 16, int bitRate = 0,
                bool variableBitRate = false) {
    AVCodecContext* c = encoder.ctx();
    if (variableBitRate) {
        // LAME's quality scale: 4 is its usual VBR setting.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag the encoder follows global_quality, which is counted in lambda
        // units, hence the FF_QP2LAMBDA factor.
        c->global_quality = FF_QP2LAMBDA * 4;
    }
    c->sample_fmt = PickSampleFormat(encoder.codec());
    // For 24 bits this overrides the format picked above; bits_per_raw_sample tells the encoder
    // that only 24 of the 32 bits matter.
    if (bitsPerSample == 24) {  // 24-bit samples travel in 32-bit ones
        c->sample_fmt = AV_SAMPLE_FMT_S32;
        c->bits_per_raw_sample = 24;
    }
    c->sample_rate = rate;
    // The default layout for a channel count, such as stereo for 2.
    av_channel_layout_default(&c->ch_layout, channels);
    c->time_base = AVRational{1, rate};
    // The default bit rate is 64 kb/s per channel, so 128000 for stereo.
    c->bit_rate = bitRate > 0 ? bitRate : 64000L * channels;
    encoder.Open();
}

// A moving grey gradient fed to the MPEG-4 video encoder.
class PictureSource {
  public:
    // The picture count is rounded: 1.5 s gives 37.5, which rounds to 38 pictures.
    PictureSource(Encoder& encoder, double seconds)
        : encoder_(encoder), total_(std::llround(seconds * kVideoRate)) {}

    bool done() const { return next_ >= total_; }
    double nextTime() const { return static_cast<double>(next_) / kVideoRate; }

    void EncodeNext() {
        FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kVideoWidth;
        frame->height = kVideoHeight;
        Check(av_frame_get_buffer(frame.get(), 0), "picture buffer");
        for (int y = 0; y < kVideoHeight; ++y) {
            for (int x = 0; x < kVideoWidth; ++x) {
                // The uint8 cast wraps luma at 256; adding next_ × 4 moves the gradient, so each
                // picture differs from the one before.
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<std::uint8_t>(x * 3 + y + next_ * 4);
            }
        }
        // In 4:2:0 the two chroma planes are half size in each direction; 128 makes them neutral,
        // so the picture is grey.
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < kVideoHeight / 2; ++y) {
                std::memset(frame->data[plane] + y * frame->linesize[plane], 128, kVideoWidth / 2);
            }
        }
        // pts counts pictures, matching the 1/25 time base.
        frame->pts = next_++;
        encoder_.Send(frame.get());
    }

  private:
    Encoder& encoder_;
    std::int64_t total_;
    std::int64_t next_ = 0;
};

// keyPictureEvery: -1 leaves it to the encoder (a key picture every 10 s for
// H.264).
void SetUpVideo(Encoder& encoder, int keyPictureEvery = 12) {
    AVCodecContext* c = encoder.ctx();
    c->width = kVideoWidth;
    c->height = kVideoHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kVideoRate};
    c->framerate = AVRational{kVideoRate, 1};
    // The default 12 gives a key picture every 12 pictures, that is every 0.48 s at 25 per second.
    c->gop_size = keyPictureEvery;
    encoder.Open();
}

// Pictures and sound (either may be missing) fed to their encoders in time
// order, as a player reads them.
void EncodeInTimeOrder(PictureSource* pictures, SoundSource* sound) {
    // A missing source counts as done, so either pointer may be null.
    auto done = [](const auto* source) { return !source || source->done(); };
    while (!done(pictures) || !done(sound)) {
        // Ties go to the sound: both start at 0 and sound goes first; the next sound frame at
        // 1024/44100 ≈ 0.023 s then comes before the picture at 0.04 s.
        const bool soundNext =
            !done(sound) && (done(pictures) || sound->nextTime() <= pictures->nextTime());
        if (soundNext) {
            sound->EncodeNext();
        } else {
            pictures->EncodeNext();
        }
    }
}

// A small PNG picture as the cover art stream of output; its one packet is
// written once the header is out.
class CoverArt {
  public:
    // The picture is encoded here, and its stream added, before the output starts, so the stream
    // is in the header; Write must follow Output::Start.
    explicit CoverArt(Output& output) : output_(output) {
        const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
        if (!png) Fail("no PNG encoder");
        CodecPtr ctx(avcodec_alloc_context3(png));
        ctx->width = ctx->height = 16;
        ctx->pix_fmt = AV_PIX_FMT_RGB24;
        ctx->time_base = AVRational{1, 1};
        Check(avcodec_open2(ctx.get(), png, nullptr), "cannot open the PNG encoder");
        FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_RGB24;
        frame->width = frame->height = 16;
        Check(av_frame_get_buffer(frame.get(), 0), "picture buffer");
        for (int y = 0; y < 16; ++y) {
            // 48 bytes per row are 16 pixels of 3 bytes each.
            for (int x = 0; x < 48; ++x) {
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<std::uint8_t>(x * 5 + y * 9);
            }
        }
        frame->pts = 0;
        packet_.reset(av_packet_alloc());
        Check(avcodec_send_frame(ctx.get(), frame.get()), "cannot encode the picture");
        // The flush right after the one frame makes the single packet available to the receive
        // below.
        Check(avcodec_send_frame(ctx.get(), nullptr), "cannot encode the picture");
        Check(avcodec_receive_packet(ctx.get(), packet_.get()), "cannot encode the picture");
        stream_ = output.AddStream();
        Check(avcodec_parameters_from_context(stream_->codecpar, ctx.get()), "picture parameters");
        // The attached-picture disposition makes muxers store the stream as cover art instead of a
        // video track.
        stream_->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    }

    void Write() {
        packet_->stream_index = stream_->index;
        packet_->pts = packet_->dts = 0;
        packet_->flags |= AV_PKT_FLAG_KEY;
        output_.Write(packet_.get());
    }

  private:
    Output& output_;
    PacketPtr packet_;
    AVStream* stream_ = nullptr;
};

// One recipe per song format: the muxer name, the sound encoder, the file extension, and
// optionally muxer options and a picture encoder.
struct FormatRecipe {
    const char* muxer;
    const char* encoder;
    const char* extension;
    const char* muxerOptions = nullptr;
    const char* pictureEncoder = nullptr;  // pictures before the sound, when named
};

// The muxer's own options ("key=value:key=value"), parsed into options.
void AddMuxerOptions(AVDictionary** options, const char* text) {
    // "a=1:b=2" becomes two entries, a set to 1 and b set to 2; a null text adds nothing.
    if (text) Check(av_dict_parse_string(options, text, "=", ":", 0), "muxer options");
}

FormatRecipe RecipeFor(SongFormat format, int bitsPerSample = 16) {
    if (bitsPerSample != 16 && bitsPerSample != 24) Fail("PCM is made with 16 or 24 bits");
    bool wide = bitsPerSample == 24;
    const bool widthChosen =
        format == SongFormat::Wav || format == SongFormat::Aiff || format == SongFormat::Flac;
    // 24 bits are allowed for WAV, AIFF and FLAC only; FLAC uses one encoder for both widths,
    // because SetUpAudio's S32 choice decides the width.
    if (wide && !widthChosen) Fail("24 bits are made for WAV, AIFF and FLAC only");
    switch (format) {
        case SongFormat::Wav:
            return {"wav", wide ? "pcm_s24le" : "pcm_s16le", "wav"};
        case SongFormat::Aiff:
            return {"aiff", wide ? "pcm_s24be" : "pcm_s16be", "aiff"};
        case SongFormat::Flac:
            return {"flac", "flac", "flac"};
        case SongFormat::Mp3:
            return {"mp3", "libmp3lame", "mp3"};
        case SongFormat::Mp2:
            return {"mp2", "mp2", "mp2"};
        case SongFormat::Aac:
            return {"adts", "aac", "aac"};
        case SongFormat::M4a:
            return {"ipod", "aac", "m4a"};
        case SongFormat::OggVorbis:
            return {"ogg", "libvorbis", "ogg"};
        case SongFormat::Opus:
            return {"ogg", "libopus", "opus"};
        case SongFormat::Matroska:
            return {"matroska", "flac", "mka"};
        case SongFormat::FragmentedMp4:
            return {"mp4", "aac", "m4a", kFragmentedMp4Options};
        case SongFormat::ScreenRecording:
            // Screen recordings add an H.264 picture stream ahead of the sound, in fragmented MP4.
            return {"mp4", "aac", "mp4", kFragmentedMp4Options, "libx264"};
        case SongFormat::OpusWebm:
            return {"webm", "libopus", "webm"};
        case SongFormat::AviMp3:
            return {"avi", "libmp3lame", "avi"};
        case SongFormat::AviPcm:
            return {"avi", "pcm_s16le", "avi"};
    }
    // Reached only for a value outside the enumerators handled above.
    Fail("unknown song format");
}

}  // namespace

// Samples are interleaved with the same value on every channel; 1 s of stereo at 44100 Hz gives
// 88200 samples.
std::vector<std::int16_t> makeTone(double seconds, int channels, int rate, double toneHz,
                                   double amplitude) {
    auto frames = std::llround(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        std::int16_t v = ToneSample(i, rate, toneHz, amplitude);
        for (int ch = 0; ch < channels; ++ch) samples.push_back(v);
    }
    return samples;
}

void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int channels, int rate) {
    if (channels <= 0) Fail("bad channel count");
    // The frame count is samples ÷ channels, and a remainder is dropped from the count.
    WriteWavFile(path, samples, channels, rate,
                 static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
}

void writeWavClaiming(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                      int channels, int rate, std::uint32_t claimedFrames) {
    // claimedFrames may be above or below the real frame count, and the header's data size then
    // says so.
    WriteWavFile(path, samples, channels, rate, claimedFrames);
}

// Uses the 16-bit recipe; the extension is the same for either width.
const char* extensionFor(SongFormat format) { return RecipeFor(format).extension; }

std::filesystem::path toneSong(const std::filesystem::path& folder, const std::string& name,
                               double seconds, double toneHz) {
    // An existing file is kept as it is, even if it was made with other seconds or another tone.
    std::filesystem::path path = folder / name;
    if (!std::filesystem::exists(path))
        encodeSong(path, SongFormat::Wav, seconds, 2, 44100, toneHz);
    return path;
}

// Joins a 4 s MP3 at 320 kb/s with sparseRepeats copies of a 16 s one at 32 kb/s, none of them
// with the info header. The file plays about 4 + 16 × sparseRepeats s, while its size divided by
// 320 kb/s gives about 4 + 1.6 × sparseRepeats s; with 1 repeat that is about 20 s against 5.6 s.
std::filesystem::path estimatedShortMp3(const std::filesystem::path& folder, int sparseRepeats) {
    const std::filesystem::path path =
        folder / ("estimated-short-" + std::to_string(sparseRepeats) + ".mp3");
    // One cached file per repeat count; the two parts are made afresh on every build.
    if (std::filesystem::exists(path)) return path;
    const std::filesystem::path dense = folder / "estimated-short-dense.mp3";
    const std::filesystem::path sparse = folder / "estimated-short-sparse.mp3";
    encodeSong(dense, SongFormat::Mp3, 4.0, 2, 44100, 440,
               {.xingHeader = false, .bitRate = 320000});
    encodeSong(sparse, SongFormat::Mp3, 16.0, 2, 44100, 440,
               {.xingHeader = false, .bitRate = 32000});
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::ifstream head(dense, std::ios::binary);
        // rdbuf streams the raw bytes, so this is a plain byte concatenation.
        out << head.rdbuf();
        for (int i = 0; i < sparseRepeats; ++i) {
            std::ifstream part(sparse, std::ios::binary);
            out << part.rdbuf();
        }
        if (!out) Fail("could not write " + path.string());
    }
    std::filesystem::remove(dense);
    std::filesystem::remove(sparse);
    return path;
}

namespace {

void EncodeSound(const std::filesystem::path& path, SongFormat format, int channels, int rate,
                 const SongOptions& options,
                 const std::function<SoundSource(Encoder&)>& makeSource) {
    // Options are checked before the Output exists, so an unsupported combination fails before any
    // file is opened.
    if (options.coverArt && format != SongFormat::Mp3 && format != SongFormat::M4a) {
        Fail("cover art is made for MP3 and M4A only");
    }
    if (options.variableBitRate && format != SongFormat::Mp3) Fail("VBR is made for MP3 only");
    FormatRecipe recipe = RecipeFor(format, options.bitsPerSample);
    Output output(path, recipe.muxer);
    std::unique_ptr<Encoder> video;
    // The picture stream is added before the sound's, so it comes first in the file.
    if (recipe.pictureEncoder) {
        video = std::make_unique<Encoder>(recipe.pictureEncoder, output);
        SetUpVideo(*video, -1);
    }
    Encoder audio(recipe.encoder, output);
    SetUpAudio(audio, channels, rate, options.bitsPerSample, options.bitRate,
               options.variableBitRate);
    std::unique_ptr<CoverArt> cover;
    // The cover stream must be added before Start, and its packet is written only after Start.
    if (options.coverArt) cover = std::make_unique<CoverArt>(output);
    AVDictionary* muxerOptions = nullptr;
    // write_xing=0 leaves out the Xing/LAME info frame, so no header in the file states the
    // length.
    if (format == SongFormat::Mp3 && !options.xingHeader) {
        av_dict_set(&muxerOptions, "write_xing", "0", 0);
    }
    AddMuxerOptions(&muxerOptions, recipe.muxerOptions);
    output.Start(&muxerOptions);
    av_dict_free(&muxerOptions);
    if (cover) cover->Write();
    // The source is made only after the audio encoder is open, since it reads the frame size and
    // sample rate.
    SoundSource source = makeSource(audio);
    std::unique_ptr<PictureSource> pictures;
    // The pictures last as long as the sound.
    if (video) pictures = std::make_unique<PictureSource>(*video, source.seconds());
    EncodeInTimeOrder(pictures.get(), &source);
    // Each encoder is flushed after all its input and before the trailer.
    if (video) video->Send(nullptr);
    audio.Send(nullptr);
    output.Finish();
    // The zeros are appended after Finish, outside the muxer, so they follow the last MP3 frame.
    if (options.trailingZeroBytes > 0) {
        if (format != SongFormat::Mp3 || options.xingHeader) {
            Fail("trailing zero bytes are made for MP3 without the header only");
        }
        std::ofstream file(path, std::ios::binary | std::ios::app);
        const std::string zeros(options.trailingZeroBytes, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
}

}  // namespace

void encodeSong(const std::filesystem::path& path, SongFormat format, double seconds, int channels,
                int rate, double toneHz, const SongOptions& options) {
    // 16-bit WAV is written by hand without FFmpeg; every other case goes through EncodeSound.
    if (format == SongFormat::Wav && options.bitsPerSample == 16) {
        writeWav(path, makeTone(seconds, channels, rate, toneHz), channels, rate);
        return;
    }
    // Capturing by reference is enough, because EncodeSound calls the lambda before encodeSong
    // returns.
    EncodeSound(path, format, channels, rate, options,
                [&](Encoder& encoder) { return ToneSource(encoder, seconds, toneHz); });
}

void encodeSamples(const std::filesystem::path& path, SongFormat format,
                   const std::vector<std::int16_t>& samples, int rate, const SongOptions& options) {
    if (format == SongFormat::Wav && options.bitsPerSample == 16) {
        // The samples are mono, one per frame.
        writeWav(path, samples, 1, rate);
        return;
    }
    EncodeSound(path, format, 1, rate, options, [&](Encoder& encoder) {
        return SoundSource(
            encoder, static_cast<std::int64_t>(samples.size()),
            [&samples](std::int64_t frame) { return samples[static_cast<std::size_t>(frame)]; });
    });
}

void encodeNoisySong(const std::filesystem::path& path, SongFormat format, double seconds) {
    constexpr int kRate = 44100;
    constexpr double kTone = 0.4;
    constexpr double kNoise = 0.1;
    // The length is truncated, so 0.5 s gives 22050 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A linear congruential step from a fixed seed of 1, so every run writes the same noise.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the state scaled into [-1, 1).
        const double white = (noise >> 8) / static_cast<double>(1 << 24) * 2 - 1;
        const double tone = std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / kRate);
        // Tone and noise together peak at 0.5 of full scale, so the cast stays in range.
        samples[i] = static_cast<std::int16_t>(32767 * (kTone * tone + kNoise * white));
    }
    encodeSamples(path, format, samples, kRate);
}

namespace {

// A song's first sound stream, opened to copy its packets from.
struct SourceSound {
    FormatPtr input;
    int index = -1;
    // Valid only once index holds a stream found by OpenSourceSound.
    const AVStream& stream() const { return *input->streams[index]; }
};

SourceSound OpenSourceSound(const std::filesystem::path& source) {
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input frees the context and leaves raw null, so nothing needs
    // freeing here.
    Check(avformat_open_input(&raw, source.c_str(), nullptr, nullptr), "cannot open the source");
    // Wrapped at once, so a later throwing Check still closes the input.
    SourceSound sound{FormatPtr(raw)};
    Check(avformat_find_stream_info(raw, nullptr), "cannot read the source");
    sound.index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // av_find_best_stream returns a negative error when there is no audio, and Check turns that
    // into a failure.
    Check(sound.index, "the source has no sound");
    return sound;
}

// The stream of output that takes the packets of in as they are; the
// output is started with the muxer's own options.
AVStream* StartCopy(Output& output, const AVStream& in, const char* muxerOptions) {
    AVStream* out = output.AddStream();
    Check(avcodec_parameters_copy(out->codecpar, in.codecpar), "stream parameters");
    // The codec tag is cleared so the new muxer picks its own, since the source container's tag
    // may not suit it.
    out->codecpar->codec_tag = 0;
    // Only a hint: Start may change the time base, so packets are rescaled to out->time_base
    // afterwards.
    out->time_base = in.time_base;
    AVDictionary* options = nullptr;
    AddMuxerOptions(&options, muxerOptions);
    output.Start(&options);
    av_dict_free(&options);
    return out;
}

// FFmpeg's name of the container that path's name calls for, or the one named.
const char* MuxerFor(const std::filesystem::path& path, const char* named = nullptr) {
    // A named format wins; otherwise the format is guessed from the extension, so ".mka" gives
    // matroska.
    const AVOutputFormat* muxer = av_guess_format(named, path.c_str(), nullptr);
    if (!muxer) Fail("no container is named by " + path.string());
    return muxer->name;
}

}  // namespace

void repeatSong(const std::filesystem::path& source, const std::filesystem::path& path, int times,
                const char* muxerOptions, std::int64_t gapTicks) {
    const SourceSound sound = OpenSourceSound(source);
    // Every sound packet of the source is held in memory for the repeats.
    std::vector<PacketPtr> packets;
    while (true) {
        PacketPtr packet(av_packet_alloc());
        if (av_read_frame(sound.input.get(), packet.get()) < 0) break;
        // Packets of other streams are freed when packet goes out of scope.
        if (packet->stream_index == sound.index) packets.push_back(std::move(packet));
    }
    if (packets.empty()) Fail("the source has no packets");
    const AVStream& in = sound.stream();
    Output output(path, MuxerFor(path));
    AVStream* out = StartCopy(output, in, muxerOptions);
    // Packets one after another from 0, each lasting the sound it decodes to
    // (the codec's frame, where it has one of a fixed size): the source's
    // last packet, which its container cut short at the sound's end, is
    // followed by the first one again, so the copy's times are its decoded
    // sound's.
    const AVCodecParameters& params = *in.codecpar;
    // AAC's 1024 samples at 44100 Hz in a 1/44100 base give 1024 ticks; in a 1/1000 base they give
    // 23, rounded from 23.2. Codecs without a fixed frame size give 0, and each packet keeps its
    // own duration.
    const std::int64_t frameTicks =
        params.frame_size > 0 && params.sample_rate > 0
            ? av_rescale_q(params.frame_size, AVRational{1, params.sample_rate}, out->time_base)
            : 0;
    std::int64_t at = 0;
    for (int time = 0; time < times; ++time) {
        // gapTicks in the output time base goes between repetitions, never before the first.
        if (time > 0) at += gapTicks;
        for (const PacketPtr& packet : packets) {
            PacketPtr copy(av_packet_clone(packet.get()));
            if (!copy) Fail("out of memory");
            av_packet_rescale_ts(copy.get(), in.time_base, out->time_base);
            copy->stream_index = out->index;
            // Equal pts and dts that only grow give strictly increasing times.
            copy->pts = copy->dts = at;
            // The source byte position means nothing in the new file.
            copy->pos = -1;
            if (frameTicks > 0) copy->duration = frameTicks;
            // A packet without a duration still moves time on by one tick, so no two packets share
            // a time.
            at += copy->duration > 0 ? copy->duration : 1;
            output.Write(copy.get());
        }
    }
    output.Finish();
}

void copySong(const std::filesystem::path& source, const std::filesystem::path& path,
              const CopyOptions& options) {
    const SourceSound sound = OpenSourceSound(source);
    const AVStream& in = sound.stream();
    Output output(path, MuxerFor(path, options.muxer));
    AVStream* out = StartCopy(output, in, options.muxerOptions);
    // The tool moves every time by the file's start (the source then
    // starts at 0) and by the offset asked for.
    const std::int64_t start =
        sound.input->start_time == AV_NOPTS_VALUE ? 0 : sound.input->start_time;
    const std::int64_t shift = av_rescale_q(
        std::llround(options.offsetSeconds * AV_TIME_BASE) - start, AV_TIME_BASE_Q, in.time_base);
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(sound.input.get(), packet.get()) >= 0) {
        if (packet->stream_index == sound.index) {
            // Unknown timestamps stay unknown.
            if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
            if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
            av_packet_rescale_ts(packet.get(), in.time_base, out->time_base);
            packet->stream_index = out->index;
            packet->pos = -1;
            output.Write(packet.get());
        }
        // Every packet read is unreferenced, skipped ones included, before av_read_frame fills it
        // again.
        av_packet_unref(packet.get());
    }
    output.Finish();
}

namespace {

// An MP4's bytes, its boxes edited in place: a box that grows or shrinks
// takes the boxes around it along, and the file offsets that point past it
// (chunk offsets, fragments' base offsets, the fragment index) move with
// what they point at. Boxes of 32-bit sizes only, as FFmpeg writes them for
// short songs.
class Mp4Boxes {
  public:
    // Means not found, and as a parent it means the top level.
    static constexpr std::size_t kNone = std::string::npos;

    explicit Mp4Boxes(const std::filesystem::path& path) : path_(path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        // An empty file and an unreadable one fail alike.
        if (bytes_.empty()) Fail("cannot read " + path.string());
    }

    void Save() const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        if (!out) Fail("cannot write " + path_.string());
    }

    std::uint64_t Read(std::size_t at, int bytes) const {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Big-endian; at() throws when a read runs past the end.
            value = (value << 8) | static_cast<unsigned char>(bytes_.at(at + i));
        }
        return value;
    }
    void Write(std::size_t at, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Big-endian, keeping only the low bytes, so higher bits are dropped.
            bytes_.at(at + i) = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xff);
        }
    }

    // The start of every box found through the types of way, in file order.
    std::vector<std::size_t> FindAll(const std::vector<std::string>& way) const {
        std::vector<std::size_t> found;
        Walk(0, bytes_.size(), [&](std::size_t at, const std::vector<std::string>& types) {
            // way is the full path from the top, so {"moov", "trak"} matches only traks directly
            // inside moov.
            if (types == way) found.push_back(at);
        });
        return found;
    }
    std::size_t Find(const std::vector<std::string>& way) const {
        const auto found = FindAll(way);
        return found.empty() ? kNone : found.front();
    }
    // The sound track's box.
    std::size_t SoundTrack() const {
        for (std::size_t track : FindAll({"moov", "trak"})) {
            const std::size_t handler = Below(track, {"mdia", "hdlr"});
            // hdlr holds a header of 8 bytes, version and flags of 4, and a predefined field of 4
            // before the handler type at offset 16.
            if (handler != kNone && bytes_.compare(handler + 16, 4, "soun") == 0) return track;
        }
        Fail("no sound track");
    }
    // The first box below parent found through way.
    std::size_t Below(std::size_t parent, const std::vector<std::string>& way) const {
        std::size_t found = kNone;
        // way is taken relative to parent, and the walk starts right after parent's 8-byte header.
        Walk(parent + 8, End(parent), [&](std::size_t at, const std::vector<std::string>& types) {
            if (found == kNone && types == way) found = at;
        });
        return found;
    }
    std::size_t End(std::size_t box) const { return box + Read(box, 4); }
    // The whole box at at, its header included.
    std::string Copy(std::size_t box) const { return bytes_.substr(box, Read(box, 4)); }
    // A full box's version and the start of the fields after its flags.
    int Version(std::size_t box) const { return static_cast<unsigned char>(bytes_.at(box + 8)); }
    // A full box's fields follow its 8-byte header and 4 bytes of version and flags.
    static std::size_t Fields(std::size_t box) { return box + 12; }
    // The time scale of a movie or media header.
    std::uint64_t Scale(std::size_t header) const {
        // Version 1 headers have 8-byte creation and modification times, version 0 ones 4-byte,
        // and the time scale follows them, at offset 16 or 8.
        return Read(Fields(header) + (Version(header) == 1 ? 16 : 8), 4);
    }

    // The box at at (a whole one) replaced by box.
    void Replace(std::size_t at, const std::string& box) {
        // Replacing with an empty string removes the box.
        Splice(at, Read(at, 4), box, Parent(at));
    }
    // box put into parent's content at at (a box's end, or the content's).
    void Insert(std::size_t parent, std::size_t at, const std::string& box) {
        // at must be a box boundary inside parent's content; a parent of kNone inserts at the top
        // level.
        Splice(at, 0, box, parent);
    }
    void Append(std::size_t parent, const std::string& box) { Insert(parent, End(parent), box); }

  private:
    // Boxes whose content is boxes; meta opens with a version and flags.
    static std::size_t ChildrenAt(std::size_t box, const std::string& type) {
        static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl",
                                                  "edts", "udta", "ilst", "mvex", "moof",
                                                  "traf", "mfra", "covr"};
        // meta is a full box, so its children start after 12 bytes; every type not named here is a
        // leaf.
        if (type == "meta") return box + 12;
        for (const char* container : kContainers) {
            if (type == container) return box + 8;
        }
        return kNone;
    }

    using Visit = std::function<void(std::size_t, const std::vector<std::string>&)>;
    void Walk(std::size_t from, std::size_t to, const Visit& visit) const {
        std::vector<std::string> types;
        WalkIn(from, to, types, visit);
    }
    void WalkIn(std::size_t from, std::size_t to, std::vector<std::string>& types,
                const Visit& visit) const {
        // Trailing bytes too short for a header are skipped.
        for (std::size_t at = from; at + 8 <= to;) {
            const std::size_t size = Read(at, 4);
            // Every size must fit inside its parent, so a broken size throws instead of walking
            // off the end.
            if (size < 8 || at + size > to) Fail("a box does not fit");
            // types holds the path from the top down to the current box, which is what visitors
            // compare against way.
            types.push_back(bytes_.substr(at + 4, 4));
            visit(at, types);
            const std::size_t children = ChildrenAt(at, types.back());
            if (children != kNone) WalkIn(children, at + size, types, visit);
            types.pop_back();
            at += size;
        }
    }

    // Where the file offsets the boxes hold are, and their width in bytes.
    struct OffsetField {
        std::size_t at;
        int bytes;
    };
    std::vector<OffsetField> OffsetFields() const {
        std::vector<OffsetField> fields;
        Walk(0, bytes_.size(), [&](std::size_t box, const std::vector<std::string>& types) {
            const std::string& type = types.back();
            const std::size_t f = Fields(box);
            // A count, then offsets of 4 bytes (stco) or 8 bytes (co64).
            if (type == "stco" || type == "co64") {
                const int width = type == "stco" ? 4 : 8;
                for (std::uint64_t i = 0, n = Read(f, 4); i < n; ++i) {
                    fields.push_back({f + 4 + i * width, width});
                }
            } else if (type == "tfhd" && (Read(box + 8, 4) & 0x1)) {  // base data offset
                fields.push_back({f + 4, 8});
            } else if (type == "tfra") {
                // Track, field widths, count; each entry: time, moof offset, numbers.
                const int wide = Version(box) == 1 ? 8 : 4;
                const std::uint64_t widths = Read(f + 4, 4);
                // Version 1 with all widths 0 gives 8 + 8 + 1 + 1 + 1 = 19 bytes per entry; the
                // moof offset sits wide bytes into each entry.
                const std::size_t entry =
                    2 * wide + ((widths >> 4) & 3) + 1 + ((widths >> 2) & 3) + 1 + (widths & 3) + 1;
                for (std::uint64_t i = 0, n = Read(f + 8, 4); i < n; ++i) {
                    fields.push_back({f + 12 + i * entry + wide, wide});
                }
            }
        });
        return fields;
    }

    // The innermost box whose content holds the box at at; kNone at the top.
    std::size_t Parent(std::size_t at) const {
        std::size_t parent = kNone;
        Walk(0, bytes_.size(), [&](std::size_t box, const std::vector<std::string>&) {
            // The walk visits outer boxes before inner ones, so the last match is the innermost.
            if (box < at && at < End(box)) parent = box;
        });
        return parent;
    }

    // The bytes [at, at + removed) of parent's content replaced by inserted.
    void Splice(std::size_t at, std::size_t removed, const std::string& inserted,
                std::size_t parent) {
        // Unsigned wrap lets one addition also shrink: removing 16 bytes adds 2^64 − 16, and Write
        // keeps only the low bytes.
        const auto delta = static_cast<std::uint64_t>(inserted.size() - removed);  // modulo 2^64
        for (const OffsetField& field : OffsetFields()) {
            const std::uint64_t offset = Read(field.at, field.bytes);
            // Inserting 20 bytes at 1000 moves an offset of 1200 to 1220 and leaves 900 alone; all
            // fields are read before any byte moves.
            if (offset >= at + removed) Write(field.at, offset + delta, field.bytes);
        }
        // parent and every box around it
        if (parent != kNone) {
            Walk(0, bytes_.size(), [&](std::size_t box, const std::vector<std::string>&) {
                // parent and every box around it change size by delta; boxes beside it keep
                // theirs.
                if (box <= parent && parent < End(box)) Write(box, Read(box, 4) + delta, 4);
            });
        }
        // The bytes change last, because OffsetFields and Walk above need the old layout.
        bytes_.replace(at, removed, inserted);
    }

    std::filesystem::path path_;
    std::string bytes_;
};

// A box of the given type and content.
std::string MakeBox(const char* type, const std::string& content) {
    std::string box(8, '\0');
    // The size counts the 8-byte header, so an empty box has size 8; the type should be four
    // letters for the header to stay 8 bytes.
    const auto size = static_cast<std::uint32_t>(8 + content.size());
    for (int i = 0; i < 4; ++i) box[i] = static_cast<char>((size >> (8 * (3 - i))) & 0xff);
    box.replace(4, 4, type);
    return box + content;
}

// BigEndian(0x10000, 4) gives 00 01 00 00.
std::string BigEndian(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) {
        out[static_cast<std::size_t>(i)] =
            static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xff);
    }
    return out;
}

}  // namespace

void writeEditList(const std::filesystem::path& path, const std::vector<Mp4Edit>& edits) {
    // Rewrites the sound track's edit list with the given edits, or adds one, and measures every
    // media time from past the existing edit's delay.
    Mp4Boxes file(path);
    const std::size_t movie = file.Find({"moov", "mvhd"});
    const std::size_t track = file.SoundTrack();
    const std::size_t media = file.Below(track, {"mdia", "mdhd"});
    if (movie == Mp4Boxes::kNone || media == Mp4Boxes::kNone) Fail("no movie or media header");
    // Durations are counted in the movie's scale and media times in the media's scale.
    const std::uint64_t movieScale = file.Scale(movie);
    const std::uint64_t mediaScale = file.Scale(media);
    // Where the sound starts in the media: past FFmpeg's own edit's delay.
    const std::size_t list = file.Below(track, {"edts", "elst"});
    std::uint64_t delay = 0;
    if (list != Mp4Boxes::kNone) {
        // Only a single version-0 entry is accepted, so its media time is the delay.
        if (file.Version(list) != 0 || file.Read(Mp4Boxes::Fields(list), 4) != 1) {
            Fail("the edit list is not one edit of 32-bit fields");
        }
        // After the 4-byte count come the segment duration and then the media time.
        delay = file.Read(Mp4Boxes::Fields(list) + 8, 4);
    }
    // Version and flags of 0, then the entry count.
    std::string entries = BigEndian(0, 4) + BigEndian(edits.size(), 4);
    for (const Mp4Edit& edit : edits) {
        // kEmpty gives -1, an empty edit; otherwise, with a media scale of 44100 and a delay of
        // 1024, 1 s becomes 45124.
        const auto mediaTime =
            edit.mediaSeconds == Mp4Edit::kEmpty
                ? std::int64_t{-1}
                : static_cast<std::int64_t>(delay) + std::llround(edit.mediaSeconds * mediaScale);
        entries +=
            BigEndian(static_cast<std::uint64_t>(std::llround(edit.seconds * movieScale)), 4) +
            BigEndian(static_cast<std::uint32_t>(mediaTime), 4) + BigEndian(0x10000, 4);
    }
    const std::string newList = MakeBox("elst", entries);
    if (list != Mp4Boxes::kNone) {
        file.Replace(list, newList);
    } else {
        // After the track header, where FFmpeg puts it.
        file.Insert(track, file.End(file.Below(track, {"tkhd"})), MakeBox("edts", newList));
    }
    file.Save();
}

std::vector<Mp4Edit> piecesOfTheSound(double seconds, int count) {
    if (count < 2) Fail("pieces are cut into two edits or more");
    std::vector<Mp4Edit> edits;
    // For 8 s in 3 edits the slot is 8 / 2 / 2 = 2, giving the pairs (1.5, 0) and (1.5, 2), then
    // (4, 4) for the whole second half.
    const double slot = seconds / 2 / (count - 1);
    for (int i = 0; i + 1 < count; ++i) edits.push_back({slot * 3 / 4, i * slot});
    edits.push_back({seconds / 2, seconds / 2});
    return edits;
}

void shiftFragmentTimes(const std::filesystem::path& path, double seconds) {
    Mp4Boxes file(path);
    const std::size_t media = file.Below(file.SoundTrack(), {"mdia", "mdhd"});
    // The shift is counted in the media scale: 1 s at 44100 adds 44100; a negative shift subtracts
    // through unsigned wrap.
    const std::int64_t shift = std::llround(seconds * static_cast<double>(file.Scale(media)));
    const auto times = file.FindAll({"moof", "traf", "tfdt"});
    if (times.empty()) Fail("no fragment decode times");
    for (std::size_t time : times) {
        // Version 0 holds a 32-bit time, and that is refused.
        if (file.Version(time) != 1) Fail("a 32-bit fragment decode time");
        const auto was = static_cast<std::int64_t>(file.Read(Mp4Boxes::Fields(time), 8));
        file.Write(Mp4Boxes::Fields(time), static_cast<std::uint64_t>(was + shift), 8);
    }
    file.Save();
}

void claimFirstPacketBytes(const std::filesystem::path& path, std::uint32_t bytes) {
    Mp4Boxes file(path);
    const std::size_t run = file.Find({"moof", "traf", "trun"});
    if (run == Mp4Boxes::kNone) Fail("no track run");
    // Count, then the data offset and the first packet's flags when told,
    // then each packet's duration and size when told.
    const std::uint64_t flags = file.Read(run + 8, 4) & 0xFFFFFF;
    if (!(flags & 0x200)) Fail("the run tells no sizes");
    const std::size_t entries =
        Mp4Boxes::Fields(run) + 4 + ((flags & 0x1) ? 4 : 0) + ((flags & 0x4) ? 4 : 0);
    // The size field comes after the duration when durations are present; only the first run's
    // first packet changes, and no offset moves.
    file.Write(entries + ((flags & 0x100) ? 4 : 0), bytes, 4);
    file.Save();
}

std::string sizeAsTold(const std::filesystem::path& file) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(file));
    char text[32];
    // 1,572,864 bytes give "1.5 MB"; 1500 bytes give "2 KB", rounded up from 1.46.
    if (bytes >= 1 << 20) {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1 << 20));
    } else {
        std::snprintf(text, sizeof text, "%.0f KB", std::ceil(bytes / 1024));
    }
    return text;
}

void claimRunPackets(const std::filesystem::path& path, std::size_t fragment, std::uint32_t packets,
                     RunPlace place) {
    Mp4Boxes file(path);
    const auto fragments = file.FindAll({"moof"});
    if (fragment >= fragments.size()) Fail("no such fragment");
    const std::size_t claiming = file.Below(fragments[fragment], {"traf", "trun"});
    if (claiming == Mp4Boxes::kNone) Fail("the fragment has no track run");
    // Each run's count follows its version and flags.
    std::uint64_t others = 0;
    for (std::size_t run : file.FindAll({"moof", "traf", "trun"})) {
        if (run != claiming) others += file.Read(Mp4Boxes::Fields(run), 4);
    }
    // The claiming run must keep a positive count, so 40 packets in the other runs with packets of
    // 100 give this run 60.
    if (others >= packets) Fail("the other runs claim as many packets already");
    file.Write(Mp4Boxes::Fields(claiming), packets - others, 4);
    // The copy is taken after the count is written, so a moved run carries the new count.
    const std::string run = file.Copy(claiming);
    switch (place) {
        case RunPlace::TrackFragment:
            break;
        case RunPlace::Fragment:
            file.Replace(claiming, "");
            file.Append(fragments[fragment], run);
            break;
        case RunPlace::EditList:
            file.Replace(claiming, MakeBox("edts", run));
            break;
    }
    file.Save();
}

void prependUnknownBox(const std::filesystem::path& path) {
    Mp4Boxes file(path);
    // A 16-byte box of an unknown type goes first, and every file offset moves by 16.
    file.Insert(Mp4Boxes::kNone, 0, MakeBox("junk", std::string(8, '\0')));
    file.Save();
}

void hideRunInSampleDescription(const std::filesystem::path& path, std::uint32_t packets) {
    // Puts a copy of the first tfhd and of the first trun, claiming packets, inside the sound
    // track's first sample description, after moving mvex before the first trak.
    Mp4Boxes file(path);
    const std::size_t header = file.Find({"moof", "traf", "tfhd"});
    const std::size_t run = file.Find({"moof", "traf", "trun"});
    const std::size_t defaults = file.Find({"moov", "mvex"});
    if (header == Mp4Boxes::kNone || run == Mp4Boxes::kNone || defaults == Mp4Boxes::kNone) {
        Fail("not a fragmented MP4");
    }
    std::string claim = file.Copy(run);
    // Its count follows its header, version and flags.
    claim.replace(12, 4, BigEndian(packets, 4));
    const std::string hidden = file.Copy(header) + claim;
    const std::string extends = file.Copy(defaults);
    // mvex is moved before the description is looked up, so the positions found below are the ones
    // after the move.
    file.Replace(defaults, "");
    file.Insert(file.Find({"moov"}), file.Find({"moov", "trak"}), extends);
    // The first sample description follows the version, flags and count.
    const std::size_t descriptions =
        file.Below(file.SoundTrack(), {"mdia", "minf", "stbl", "stsd"});
    if (descriptions == Mp4Boxes::kNone) Fail("no sample descriptions");
    const std::size_t entry = Mp4Boxes::Fields(descriptions) + 4;
    const std::uint64_t entryBytes = file.Read(entry, 4);
    // The entry's own size is updated by hand, because Splice grows only stsd and the boxes around
    // it.
    file.Write(entry, entryBytes + hidden.size(), 4);
    file.Insert(descriptions, entry + entryBytes, hidden);
    file.Save();
}

void addCoverToMovieHeader(const std::filesystem::path& path, std::size_t bytes) {
    Mp4Boxes file(path);
    const std::size_t tags = file.Find({"moov", "udta", "meta", "ilst"});
    if (tags == Mp4Boxes::kNone) Fail("no tag list in the movie box");
    // A PNG's signature, then bytes the tag readers pass on unread.
    std::string picture = "\x89PNG\r\n\x1a\n";
    picture.resize(bytes, '\0');
    // Data of type 14 (PNG) in locale 0.
    file.Append(tags,
                MakeBox("covr", MakeBox("data", BigEndian(14, 4) + BigEndian(0, 4) + picture)));
    file.Save();
}

void encodeMovie(const std::filesystem::path& path, MovieContainer container, double seconds,
                 bool withSound, int channels, int rate) {
    Output output(path, container == MovieContainer::Matroska ? "matroska" : "mp4");
    // MPEG-4 pictures, plus an AAC tone of the same length when sound is asked for.
    Encoder video("mpeg4", output);
    SetUpVideo(video);
    PictureSource pictures(video, seconds);
    std::unique_ptr<Encoder> audio;
    std::unique_ptr<SoundSource> tone;
    if (withSound) {
        audio = std::make_unique<Encoder>("aac", output);
        SetUpAudio(*audio, channels, rate);
        tone = std::make_unique<SoundSource>(ToneSource(*audio, seconds, 440.0));
    }
    // Starts with no muxer options.
    output.Start(nullptr);
    EncodeInTimeOrder(&pictures, tone.get());
    video.Send(nullptr);
    if (audio) audio->Send(nullptr);
    output.Finish();
}

// Decodes every sound packet and sums the frames' durations; it returns -1 when the file, its
// sound or a decoder cannot be opened, and packets the decoder refuses are skipped.
double FfmpegDecodedSeconds(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return -1;
    FormatPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return -1;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return -1;
    const AVStream& stream = *raw->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return -1;
    // The decoder gets the stream's time base, the units its packets' timestamps are in.
    decoder->pkt_timebase = stream.time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return -1;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    double seconds = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            if (frame->sample_rate > 0) seconds += double(frame->nb_samples) / frame->sample_rate;
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index &&
            avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet flushes the decoder, and the drain collects its last frames.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return seconds;
}

// Counts the frames the program's own AudioDecoder returns, 4096 at a time until Read gives 0; -1
// when Open gives no decoder.
std::int64_t DecodedFrames(const std::filesystem::path& path) {
    auto decoder = platform::AudioDecoder::Open(path, 0, 0);
    if (!decoder) return -1;
    // Room for 4096 frames of every channel.
    std::vector<float> block(4096 * static_cast<std::size_t>(decoder->channels()));
    std::int64_t frames = 0;
    while (std::size_t got = decoder->Read(block.data(), 4096)) {
        frames += static_cast<std::int64_t>(got);
    }
    return frames;
}

}  // namespace testsupport
