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

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// Every packet of the sound a movie plays.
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
    // Receives each converted run of frames with its time (AV_NOPTS_VALUE when
    // the decoder gives none); returns false to stop.
    using FrameFn =
        std::function<bool(std::int64_t pts, const std::int16_t* values, std::size_t frames)>;

    static std::unique_ptr<SpanDecoder> Open(const AVStream& stream, int channels, int rate);
    ~SpanDecoder();

    // Decodes one packet (nullptr drains the decoder and the converter) and
    // hands on every frame it gives; false once onFrame said stop or the sound
    // could not be converted. Damaged packets are skipped.
    bool Feed(const AVPacket* packet, const FrameFn& onFrame);
    // The sound could not be converted to the delivered format.
    bool broken() const { return broken_; }

  private:
    SpanDecoder(int channels, int rate) : channels_(channels), rate_(rate) {}
    // Output frames converted at a time at most.
    static constexpr std::int64_t kPieceFrames = 16384;

    std::uint8_t** Reserve(int frames);
    bool ConverterFits() const;
    bool Convert(const FrameFn& onFrame);

    int channels_;
    int rate_;
    CodecPtr codec_;
    FramePtr frame_;
    ResamplerPtr converter_;
    AVRational timeBase_{};  // of the packets' times
    // The input the converter was made for.
    AVSampleFormat inFormat_ = AV_SAMPLE_FMT_NONE;
    int inRate_ = 0;
    std::vector<const std::uint8_t*> planes_;
    AVChannelLayout inLayout_{};
    AVChannelLayout outLayout_{};
    std::vector<std::int16_t> values_;
    std::uint8_t* out_ = nullptr;
    bool broken_ = false;
};

}  // namespace platform::ffmpeg
