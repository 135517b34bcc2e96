#pragma once
// Whether two decodings of the same frames are the same sound: what lets a
// song be read from anywhere (SoundIndex) and two decoders that meet be
// trusted (SongFill). Mostly they give the same samples, to a step of the
// stored 16-bit values, where a float decoder started elsewhere rounds its
// last bit the other way.
//
// AAC is the exception. Its encoder may code a band as "noise at this level"
// (perceptual noise substitution, which FFmpeg's own encoder uses on
// noise-like sound from 4 kHz up), and the decoder draws that noise from a
// generator that runs on from wherever the decoding started: two decodings
// started apart give two draws of the same noise there. For such a codec two
// decodings are the same sound when every sample agrees below the lowest band
// that can be coded as noise, and above it the level agrees; a misplaced or
// unsettled decoding differs below it, or in level. A codec that cannot draw
// noise so must give the same samples.
//
// Pure functions of their arguments, used on the decoders' worker threads.

#include <cstdint>
#include <vector>

namespace platform {

enum class Likeness {
    Same,       // the same samples, to a step
    OtherDraw,  // the same sound, with another draw of the noise the file codes
    Different,
};

struct SoundComparison {
    int steps = 0;       // the largest difference, in 16-bit steps
    int lowSteps = 0;    // the same below the noise bands (when judged)
    double levelDb = 0;  // how far the levels above them lie apart (when judged)
    Likeness likeness = Likeness::Same;
};

// How far two decodings may lie apart and still be the same samples: one
// step of a 16-bit sample (-90 dB).
inline constexpr int kSameSteps = 1;
// The frames a comparison needs to judge other draws of noise; shorter ones
// must be the same samples.
inline constexpr std::int64_t kFewestJudgedFrames = 1024;

// Compares frames frames of interleaved 16-bit stored samples (channels to a
// frame, at rate). drawsNoise: the codec may draw noise from where decoding
// started (DrawsNoise).
SoundComparison CompareDecodings(const std::int16_t* a, const std::int16_t* b, std::int64_t frames,
                                 int channels, int rate, bool drawsNoise);

// Whether decodings of the codec (an FFmpeg codec id) may differ by their
// draws of noise.
bool DrawsNoise(int codecId);

}  // namespace platform
