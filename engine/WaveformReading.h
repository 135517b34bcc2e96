#pragma once
// Reading a song's sound for its waveform: ten seconds at a time, each span
// cut into blocks of 300 16-bit values (the blocks start anew in each span),
// of which the loudest magnitude is kept: a block stands for its 150 frames
// of both channels, so that a steady tone of any pitch keeps its level from
// block to block. Sound is always asked for as 2 channels of 16 bits at the
// song's own whole-hertz rate, so a whole span is exactly ten seconds long.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/FolderItem.h"

namespace platform {
class Movie;
}

namespace wave {

inline constexpr double kSpanSeconds = 10.0;
inline constexpr int kStride = 300;
inline constexpr int kReadChannels = 2;

struct SongMagnitudes {
    std::vector<std::int32_t> values;  // in reading order
    std::int32_t peak = 0;
    // The reading reached the song's duration, or ended with an empty span
    // within the last span before it (durations of compressed songs are
    // estimates). False when sound stopped coming earlier.
    bool complete = false;
};

// Appends the largest |v| of values[0..300), values[300..600), ... (the last
// block may be shorter) to magnitudes and raises peak.
void sampleSpan(const std::int16_t* values, std::size_t count,
                std::vector<std::int32_t>& magnitudes, std::int32_t& peak);

// The same for a span whose values come in pieces of any length, each taken
// on where the one before it stopped: a block may lie across pieces. Finish
// ends the span (and its last, shorter block). Each value is looked at once,
// while the piece is still in the cache.
class SpanSampler {
  public:
    void Add(const std::int16_t* values, std::size_t count, std::vector<std::int32_t>& magnitudes,
             std::int32_t& peak);
    void Finish(std::vector<std::int32_t>& magnitudes, std::int32_t& peak);

  private:
    void EndBlock(std::vector<std::int32_t>& magnitudes, std::int32_t& peak);

    std::int16_t low_ = 0;  // the extremes of the block begun
    std::int16_t high_ = 0;
    std::size_t filled_ = 0;  // its values so far
};

// The song's sound as the waveform reads it.
struct SongSound {
    std::shared_ptr<platform::Movie> movie;
    platform::FolderItem file;  // the file the movie plays
    double duration = 0;        // seconds
    int rate = 0;               // whole hertz
};

// Reads span after span through the movie, from 0 while the time is below
// the duration. Nothing when stillWanted turns false (asked before each span).
std::optional<SongMagnitudes> readMagnitudes(const SongSound& sound,
                                             const std::function<bool()>& stillWanted);

// The same result, the spans decoded by up to `decoders` decoders at once
// straight from the file; the reading through the movie stands in wherever
// the file cannot be read that way.
std::optional<SongMagnitudes> readMagnitudesInParallel(const SongSound& sound, int decoders,
                                                       const std::function<bool()>& stillWanted);
// The same, sound.duration given by `duration` (asked at most once, on the
// calling thread) only once the spans are decoded: a song's length is
// measured meanwhile.
std::optional<SongMagnitudes> readMagnitudesInParallel(SongSound sound,
                                                       const std::function<double()>& duration,
                                                       int decoders,
                                                       const std::function<bool()>& stillWanted);

}  // namespace wave
