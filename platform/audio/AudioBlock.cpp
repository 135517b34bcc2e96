/*
 * Maps a position that ran past a loop mark back into the loop.
 */
#include "platform/audio/AudioBlock.h"

#include <cmath>

namespace platform::audio {

double FoldIntoLoop(double position, double loopIn, double loopOut, double step) {
    double length = loopOut - loopIn;
    if (length <= 0) return position;
    // With a loop of 100..200, going forwards at 230 gives 100 + fmod(30, 100) = 130.
    if (step >= 0 && position >= loopOut) return loopIn + std::fmod(position - loopOut, length);
    if (step < 0 && position < loopIn) return loopOut - std::fmod(loopIn - position, length);
    return position;
}

}  // namespace platform::audio
