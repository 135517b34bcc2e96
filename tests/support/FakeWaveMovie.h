#pragma once
// A movie made of generated sound, for tests of the waveform creation: its
// tracks, its raw sound spans and its decoder come from a sample function
// instead of a file.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WaveformMedia.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace testsupport {

struct FakeSound {
    double rate = 44100;      // the sound description's rate
    int channels = 2;         // the sound description's channel count
    std::int64_t frames = 0;  // the sound's length
    // The value of a frame (the same in every channel).
    std::function<std::int16_t(std::int64_t frame)> sample = [](std::int64_t) {
        return std::int16_t{0};
    };
    double duration = -1;  // what DurationMBS reports; -1: frames / rate
    bool hasSoundTrack = true;
    bool hasVideoTrack = false;
    bool soundDescriptionMissing = false;  // the sound track lists one description it cannot give
    bool decoderFails = false;
    double unreadableFrom = -1;                // spans starting at or after this time come back nil
    std::function<void(double start)> onSpan;  // called before each raw sound span
    std::function<void()> onDuration;          // called when DurationMBS is asked
};

class FakeWaveMovie : public platform::Movie {
  public:
    FakeWaveMovie(platform::FolderItem file, FakeSound sound);

    const platform::FolderItem& File() const override { return file_; }
    int TrackCountMBS() const override { return static_cast<int>(tracks_.size()); }
    std::shared_ptr<platform::Track> GetTrackIndexMBS(int index) const override;
    std::shared_ptr<platform::Track> SoundTrack() const override;
    double DurationMBS() override;
    std::optional<std::vector<std::int16_t>> SoundRawDataMBS(double start, double length,
                                                             int channels, int sampleSize,
                                                             double rate) override;
    std::unique_ptr<platform::AudioDecoder> OpenDecoder(int channels, int rate,
                                                        std::string* reason) const override;

    int spansRead() const { return spansRead_.load(); }

  private:
    platform::FolderItem file_;
    FakeSound sound_;
    std::vector<std::shared_ptr<platform::Track>> tracks_;
    std::atomic<int> spansRead_{0};
};

// Opens files as fake movies by name, and records the exports asked of it;
// what an export writes opens as a movie of exportedSound.
struct FakeWaveMedia {
    std::map<std::string, FakeSound> sounds;  // by file name
    FakeSound exportedSound;
    std::vector<std::filesystem::path> exports;

    wave::WaveformMedia media();
};

// A test sound whose loudness rises and falls over the song.
std::function<std::int16_t(std::int64_t)> SwellingTone(double rate);
// That sound at 44.1 kHz, seconds long.
FakeSound SwellingSound(double seconds);

// A build's stillWanted that never gives up.
inline bool AlwaysWanted() { return true; }

}  // namespace testsupport
