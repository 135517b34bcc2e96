#pragma once
// The one sample format inside the sound engine: every song is decoded to it,
// every stage works in it and the device is opened with it (SDL converts when
// the hardware wants something else).

#include <cstddef>

namespace platform::audio {

inline constexpr int kEngineRate = 44100;         // frames per second
inline constexpr int kEngineChannels = 2;         // interleaved left, right
inline constexpr std::size_t kBlockFrames = 256;  // frames the feeder renders at a time

inline double FramesToSeconds(double frames) { return frames / kEngineRate; }
inline double SecondsToFrames(double seconds) { return seconds * kEngineRate; }

}  // namespace platform::audio
