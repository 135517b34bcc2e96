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
    int channels = 2;  // of the delivered sound
    int rate = 44100;  // Hz; the file's own rate lets several decoders share the work
    std::int64_t spanFrames = 441000;
    std::int64_t maxSpans = 0;  // spans 0 .. maxSpans - 1 at most
    // When set, gives maxSpans instead: asked once, on the calling thread,
    // after the file's packets are read and before any span is decoded, so
    // that the caller can measure the sound meanwhile.
    std::function<std::int64_t()> maxSpansLater;
    int decoders = 1;
};

// Receives span `index`: frames * channels interleaved signed 16-bit values.
// Every span but the last one of the sound is whole. Called from worker
// threads, possibly for several indexes at once; a span handed on again
// (after the decoders could not share the work) replaces the earlier one.
using SoundSpanSink =
    std::function<void(std::int64_t index, const std::int16_t* values, std::size_t frames)>;

enum class SoundSpanResult {
    Done,         // every span up to maxSpans or to the end of the sound was delivered
    Cancelled,    // stillWanted turned false
    NotPossible,  // the file's sound cannot be read: spans delivered so far are void
};

// Decodes the first sound stream (the default one, else the first) of the
// file. Several decoders share the work only when the file's packets carry
// times, the rate is the file's own and the decoder soon forgets what came
// before; where their ranges meet the frames are checked to be the same, and
// anything that does not fit is decoded again in one pass. stillWanted is
// asked often, from every decoding thread.
SoundSpanResult DecodeSoundSpans(const std::filesystem::path& path, const SoundSpanRequest& request,
                                 const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted);

}  // namespace platform
