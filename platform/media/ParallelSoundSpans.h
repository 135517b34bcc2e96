#pragma once
// A file's sound cut into consecutive spans of equal length and decoded by
// several decoders at once, each span exactly as one continuous decoding of
// the whole file gives it. For analyses that look at a whole song quickly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace platform {

struct SoundSpanRequest {
    int channels = 2;          // of the delivered sound
    int rate = 44100;          // Hz; the file's own rate lets several decoders share the work
    std::int64_t spanFrames = 441000;
    std::int64_t maxSpans = 0;  // spans 0 .. maxSpans - 1 at most
    int decoders = 1;
};

// Receives span `index`: frames * channels interleaved signed 16-bit values.
// Every span but the last one of the sound is whole. Called from worker
// threads, at most once per index, possibly for several indexes at once.
using SoundSpanSink =
    std::function<void(std::int64_t index, const std::int16_t* values, std::size_t frames)>;

enum class SoundSpanResult {
    Done,         // every span up to maxSpans or to the end of the sound was delivered
    Cancelled,    // stillWanted turned false
    NotPossible,  // the file cannot be read this way: spans delivered so far are void
};

// Decodes the first sound stream (the default one, else the first) of the
// file. Several decoders share the work only when the file's packets carry
// timestamps and the rate is the file's own; the spans are checked to join
// without a gap, and anything that does not fit gives NotPossible.
SoundSpanResult DecodeSoundSpans(const std::filesystem::path& path, const SoundSpanRequest& request,
                                 const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted);

}  // namespace platform
