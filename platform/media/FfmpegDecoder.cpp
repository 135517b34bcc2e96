// AudioDecoder on FFmpeg: a file's sound as interleaved float frames.

#include "platform/media/AudioDecoder.h"
#include "platform/media/SoundStream.h"

namespace platform {

namespace {

// Forwards each call to the SoundStream it owns and keeps no state of its own.
class FfmpegDecoder : public AudioDecoder {
  public:
    explicit FfmpegDecoder(std::unique_ptr<ffmpeg::SoundStream> stream)
        : stream_(std::move(stream)) {}

    int channels() const override { return stream_->channels(); }
    int sampleRate() const override { return stream_->rate(); }
    double durationEstimate() const override { return stream_->durationEstimate(); }
    std::size_t Read(float* out, std::size_t maxFrames) override {
        return stream_->Read(out, maxFrames);
    }
    bool Seek(double seconds) override { return stream_->Seek(seconds); }

  private:
    std::unique_ptr<ffmpeg::SoundStream> stream_;
};

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::filesystem::path& path, int channels,
                                                 int rate, std::string* reason) {
    // Float is the sample kind that gives the interleaved -1..1 floats Read promises. Channels and
    // rate pass through unchanged, with 0 keeping the file's own.
    auto stream =
        ffmpeg::SoundStream::Open(path, ffmpeg::SampleKind::Float, channels, rate, reason);
    if (!stream) return nullptr;
    // The decoder takes ownership of the stream; nothing is created when the open fails.
    return std::make_unique<FfmpegDecoder>(std::move(stream));
}

}  // namespace platform
