// Fuzz target: a song file from outside, as the program takes it in, in this
// process and without waiting on any clock: opened as a movie, measured, its
// tracks scanned, its sound read span after span and drawn as the waveform
// picture; then one more reader, chosen by the input's size so that a saved
// input replays the same way: the spans read by the file's own decoders (two
// where the file allows), the player's decoder at the engine's format or at
// the song's own rate, or the legacy waveform's raw reading. One choice per
// input keeps an input to about two readings of its sound.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/WaveformColumns.h"
#include "engine/WaveformReading.h"
#include "engine/WaveformTrackScan.h"
#include "fuzz/FuzzInput.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace {

// Enough of every reading to reach the parts that differ, little enough
// that an input claiming hours stays quick.
constexpr std::size_t kMostFrames = 1 << 16;
constexpr std::size_t kBlockFrames = 4096;
constexpr double kLongestSeconds = 600;

// The reader that follows the waveform's reading through the movie.
enum Reader : std::size_t {
    kOwnDecoders,      // the waveform's spans again, by the file's own decoders
    kPlayerAtEngine,   // the player's decoder at the engine's format
    kPlayerAtOwnRate,  // the player's decoder at the song's own rate, one channel
    kLegacyRaw,        // the legacy waveform's raw reading
    kReaders,
};

bool always() { return true; }

void Decode(const platform::Movie& movie, int channels, int rate) {
    auto decoder = movie.OpenDecoder(channels, rate);
    if (!decoder) return;
    std::vector<float> block(kBlockFrames *
                             static_cast<std::size_t>(std::max(decoder->channels(), 1)));
    std::size_t frames = 0;
    while (frames < kMostFrames) {
        const std::size_t got = decoder->Read(block.data(), kBlockFrames);
        if (got == 0) break;
        frames += got;
    }
    if (decoder->Seek(0.5)) (void)decoder->Read(block.data(), kBlockFrames);
}

// The waveform as the program builds it, the spans read through the movie
// on this thread or by the file's own decoders (two where the file allows).
void BuildWaveform(const std::shared_ptr<platform::Movie>& movie, const platform::FolderItem& file,
                   int rate, bool ownDecoders) {
    const double duration = movie->DurationMBS();
    if (rate < 1 || !(duration < kLongestSeconds)) return;
    const wave::SongSound sound{movie, file, duration, rate};
    const auto magnitudes = ownDecoders ? wave::readMagnitudesInParallel(sound, 2, always)
                                        : wave::readMagnitudes(sound, always);
    if (!magnitudes || magnitudes->values.empty()) return;
    const auto lines = wave::waveColumns(magnitudes->values, magnitudes->peak, always);
    if (lines) (void)wave::drawWavePicture(*lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::FolderItem file(fuzzing::WriteInput(data, size, "song"));
    auto movie = platform::Movie::Open(file);
    if (!movie) return 0;
    const wave::SongTracks tracks = wave::scanTracks(*movie);
    const int rate = static_cast<int>(tracks.rate);
    const auto reader = static_cast<Reader>(size % kReaders);
    BuildWaveform(movie, file, rate, reader == kOwnDecoders);
    switch (reader) {
        case kPlayerAtEngine:
            Decode(*movie, 2, 44100);
            break;
        case kPlayerAtOwnRate:
            Decode(*movie, 1, rate);
            break;
        case kLegacyRaw:
            (void)movie->SoundRawDataMBS(5, 10, 1, 16, 22050);
            break;
        default:
            break;
    }
    return 0;
}
