#pragma once
// A file's sound stream read into memory packet by packet, and decoders that
// turn those packets into interleaved signed 16-bit frames. Private to
// platform/media (the parallel span decoding).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace platform::spans {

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

// Every packet of the sound a movie plays (the first audio stream marked as
// the default one, else the first audio stream).
struct SoundPackets {
    FormatPtr format;
    const AVStream* stream = nullptr;
    std::vector<PacketPtr> packets;
};

// Nothing when the file cannot be read, has no sound or stillWanted turns false.
std::optional<SoundPackets> ReadSoundPackets(const std::filesystem::path& path,
                                             const std::function<bool()>& stillWanted);

// One decoder of the sound stream with its conversion to the delivered
// channels and rate.
class SpanDecoder {
public:
    // Receives each converted frame run with its time (AV_NOPTS_VALUE when the
    // decoder gives none); returns false to stop.
    using FrameFn = std::function<bool(std::int64_t pts, const std::int16_t* values,
                                       std::size_t frames)>;

    static std::unique_ptr<SpanDecoder> Open(const AVStream& stream, int channels, int rate);

    // Decodes one packet (nullptr drains the decoder and the converter) and
    // hands on every frame it gives; false once onFrame said stop or the sound
    // could not be converted. Damaged packets are skipped.
    bool Feed(const AVPacket* packet, const FrameFn& onFrame);
    // The sound could not be converted to the delivered format.
    bool broken() const { return broken_; }

private:
    explicit SpanDecoder(int channels, int rate) : channels_(channels), rate_(rate) {}
    std::uint8_t** Reserve(int frames);
    bool Convert(const FrameFn& onFrame);
    bool OpenConverter();

    int channels_;
    int rate_;
    CodecPtr codec_;
    FramePtr frame_;
    SwrPtr converter_;
    std::vector<std::int16_t> values_;
    std::uint8_t* out_ = nullptr;
    bool broken_ = false;
};

}  // namespace platform::spans
