#pragma once
// Streams a file's sound track (the one a Movie plays) as interleaved float
// samples. Reading allocates: decode on a worker thread, never in the audio
// callback.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The 16-bit value a decoded sample (-1..1) is kept as in the player's
// decoded sound; decodings of the same frames are compared in these steps.
inline std::int16_t StoredSample(float v) {
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
inline std::vector<std::int16_t> StoredSamples(const std::vector<float>& values) {
    std::vector<std::int16_t> stored(values.size());
    std::transform(values.begin(), values.end(), stored.begin(), StoredSample);
    return stored;
}

class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;

    // channels and rate of the output; 0 keeps the file's own. Nothing, with
    // a reason, when the file cannot be opened or has no sound.
    static std::unique_ptr<AudioDecoder> Open(const std::filesystem::path& path, int channels,
                                              int rate, std::string* reason = nullptr);

    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // The container's idea of the duration in seconds (may be an estimate).
    virtual double durationEstimate() const = 0;

    // Up to maxFrames frames into out (maxFrames * channels() floats, -1..1);
    // the number of frames given, 0 at the end. Bad packets are skipped.
    virtual std::size_t Read(float* out, std::size_t maxFrames) = 0;
    // Goes to a position in seconds (0 is the exact start; elsewhere the
    // position the container's timestamps give); false when the file cannot
    // seek there.
    virtual bool Seek(double seconds) = 0;
};

}  // namespace platform
