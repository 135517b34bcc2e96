// Fuzz target: a song file from outside, as the program takes it in: opened
// as a movie, measured, read as the waveform's spans (span after span and by
// several decoders at once), decoded for the player at the engine's format
// and for the legacy waveform at its own rate.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/WaveformReading.h"
#include "fuzz/FuzzInput.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace {

// Enough of every reading to reach the parts that differ, little enough
// that an input claiming hours stays quick.
constexpr std::size_t kMostFrames = 1 << 18;

void Decode(const platform::Movie& movie, int channels, int rate) {
    auto decoder = movie.OpenDecoder(channels, rate);
    if (!decoder) return;
    std::vector<float> block(4096 * static_cast<std::size_t>(std::max(decoder->channels(), 1)));
    std::size_t frames = 0;
    while (frames < kMostFrames) {
        const std::size_t got = decoder->Read(block.data(), 4096);
        if (got == 0) break;
        frames += got;
    }
    if (decoder->Seek(0.5)) (void)decoder->Read(block.data(), 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzzing::WriteInput(data, size, "song");
    auto movie = platform::Movie::Open(platform::FolderItem(path));
    if (!movie) return 0;
    const double duration = movie->DurationMBS();
    (void)movie->SoundRawDataMBS(0, 10, 2, 16, 0);
    (void)movie->SoundRawDataMBS(5, 10, 1, 16, 22050);
    const auto description = movie->SoundTrack()->MediaSampleDescription(1);
    const int rate = description ? static_cast<int>(description->SampleRate) : 0;
    if (rate > 0 && duration < 600) {
        wave::SongSound sound{movie, platform::FolderItem(path), duration, rate};
        (void)wave::readMagnitudesInParallel(sound, 2, [] { return true; });
    }
    Decode(*movie, 2, 44100);
    Decode(*movie, 1, rate);
    return 0;
}
