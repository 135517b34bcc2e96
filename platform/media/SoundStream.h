#pragma once
// Decodes a file's sound into interleaved samples of one format, channel count
// and rate: the engine under AudioDecoder and under the raw sound spans.
// Private to platform/media.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/FfmpegInput.h"

namespace platform::ffmpeg {

enum class SampleKind { Int16, Float };

class SoundStream {
  public:
    // channels and rate 0 keep the file's own. Nothing, with a reason, when
    // the file cannot be opened, has no sound or cannot be converted. The
    // first pass starts from what the file's opener left unused, where it
    // left something.
    static std::unique_ptr<SoundStream> Open(const std::filesystem::path& path, SampleKind kind,
                                             int channels, int rate, std::string* reason,
                                             UnusedOpening opened = {});
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int nativeChannels() const;
    int nativeRate() const;
    // The container's idea of the duration in seconds (0 when it has none).
    double durationEstimate() const;

    // Up to maxFrames frames into out; 0 at the end. Damaged packets are
    // skipped.
    std::size_t Read(void* out, std::size_t maxFrames);
    // Passes over up to frames frames; the number passed (fewer at the end).
    std::int64_t Skip(std::int64_t frames);
    // Back to the very start: the frames that follow are exactly those of a
    // newly opened stream.
    bool Rewind();
    // To a position in seconds; false when the file cannot go there (the
    // stream then stays where it was).
    bool Seek(double seconds);

  private:
    // Output frames converted at a time at most (besides what the
    // resampler holds back).
    static constexpr std::int64_t kPieceFrames = 16384;
    struct Pass;
    SoundStream(std::filesystem::path path, SampleKind kind, int channels, int rate);
    bool Start(std::string* reason);
    bool Fill();
    // Takes the decoded frame in: what a seek passes over is dropped, the
    // resampler fits its format. False when it cannot be converted.
    bool BeginFrame();
    // Converts the next piece of the frame into the buffer.
    void ConvertPiece();
    bool FlushResampler();
    std::uint8_t* Reserve(std::size_t frames);

    std::filesystem::path path_;
    SampleKind kind_;
    int wantedChannels_;  // as asked: 0 keeps the file's own
    int wantedRate_;
    int channels_ = 0;
    int rate_ = 0;
    std::size_t frameBytes_ = 0;
    std::unique_ptr<Pass> pass_;
    UnusedOpening opened_;  // until the first pass takes it
    // Converted frames not yet read: bytes [head_, tail_) of buffer_.
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

}  // namespace platform::ffmpeg
