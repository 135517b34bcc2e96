#pragma once
// The exact length of a file's sound. Private to platform/media. Any thread;
// the long steps ask stillWanted between packets (far less than 50 ms of work
// apart) and give up once it turns false.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/media/FfmpegInput.h"

namespace platform::ffmpeg {

// Whether the caller still wants the result; empty: always.
using StillWanted = std::function<bool()>;

// Seconds of sound the decoder delivers from the file. The container's figure
// is taken when it comes from the file's own header or index and the sound's
// packets really run up to it and no further (a short read near the end
// tells), less the samples the decoder drops at the start and the end.
// Otherwise the packets' durations are added up, less what the decoder
// drops; only a sound whose packets carry no durations, or whose length
// only decoding tells (SoundTimeline::lengthByDecoding), is decoded whole
// and counted. Nothing when the file cannot be read or stillWanted turned
// false.
std::optional<double> MeasureSoundDuration(const std::filesystem::path& path,
                                           const StillWanted& stillWanted = {});

// The same, from what the file's opener left. When nothing comes, *why
// (when given) says why the file could not be opened, if that was why.
std::optional<double> MeasureSoundDuration(const std::filesystem::path& path, UnusedOpening unused,
                                           const StillWanted& stillWanted = {},
                                           std::string* why = nullptr);

// Samples (at the sound's own rate) that decoding the sound gives, from the
// packets' durations less the samples the decoder drops, without decoding.
// Nothing when a packet carries no duration, the length only decoding
// tells, the file cannot be read or stillWanted turned false.
std::optional<std::int64_t> SoundSamplesFromPackets(const std::filesystem::path& path,
                                                    const StillWanted& stillWanted = {});

// Samples that decoding the whole sound gives, counted. Nothing when the file
// cannot be read or stillWanted turned false.
std::optional<std::int64_t> SoundSamplesDecoded(const std::filesystem::path& path,
                                                const StillWanted& stillWanted = {});

}  // namespace platform::ffmpeg
