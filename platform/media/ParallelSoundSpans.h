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
    int decoders = 1;
};

// Receives span `index`: frames * channels interleaved signed 16-bit values.
// Every span but the last one of the sound is whole. Called from worker
// threads, possibly for several indexes at once; a span handed on again
// (after the decoders could not share the work) replaces the earlier one.
using SoundSpanSink =
    std::function<void(std::int64_t index, const std::int16_t* values, std::size_t frames)>;

// Receives frames of span `index` as they are decoded, without gathering
// them into the span first: frames * channels interleaved signed 16-bit
// values, from frame `offset` of the span on. A span's pieces come in order
// from offset 0, from one thread, and make up the span (the last one of the
// sound may be shorter); pieces of other spans may come meanwhile from other
// threads. A span begun again at offset 0 (after the decoders could not
// share the work) replaces what came of it before. Where the sound ends
// before maxSpans, an empty piece at offset 0 of the span after its last one
// says so.
using SoundPieceSink = std::function<void(std::int64_t index, std::int64_t offset,
                                          const std::int16_t* values, std::size_t frames)>;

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
// The same, the spans handed on in pieces: for a reader that looks at each
// value once, while the decoded values are still in the cache.
SoundSpanResult DecodeSoundSpanPieces(const std::filesystem::path& path,
                                      const SoundSpanRequest& request, const SoundPieceSink& sink,
                                      const std::function<bool()>& stillWanted);

}  // namespace platform
