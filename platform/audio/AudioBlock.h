#pragma once
// One block of rendered sound on its way from the feeder to the device, with
// what the consumer needs to know about it: which play it belongs to, where in
// the song its frames lie, and the meter reading.

#include <array>
#include <cstdint>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

struct BlockInfo {
    std::uint64_t epoch = 0;  // the play (start or seek) this block belongs to
    std::uint32_t frames = 0;
    double position = 0;  // source frame of the first frame, folded into the loop
    double unfolded = 0;  // the same before folding (see Playhead)
    std::uint64_t anchor = 0;
    // Where the sound of this anchoring begins when it started afresh (see
    // Playhead::startedAt); NaN when it goes on from what came before.
    double startedAt = 0;
    double step = 0;     // source frames per output frame; negative backwards
    double loopIn = 0;   // positions fold into [loopIn, loopOut) while the
    double loopOut = 0;  // section repeats; loopOut == loopIn: no loop
    // From this frame on the play is held at a mark (silence); positions
    // read as the mark. kBlockFrames when it is not.
    std::uint32_t heldFrom = kBlockFrames;
    bool end = false;                   // the song ends after this block
    int levelLeft = 0, levelRight = 0;  // meter before volume and balance, 0..256
};

struct AudioBlock {
    BlockInfo info;
    std::array<float, kBlockFrames * kEngineChannels> samples{};
};

// Folds a position into the loop the way the reader wraps: forwards from the
// mark out to the mark in, backwards from the mark in to the mark out.
double FoldIntoLoop(double position, double loopIn, double loopOut, double step);

}  // namespace platform::audio
