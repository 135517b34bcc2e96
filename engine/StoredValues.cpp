/*
 * Holds values read from loop files and playlist rows to what the controls allow, and keeps
 * Trainer's marks consistent with the song's duration. holdMarksToMeasured first maps a stored
 * end-of-song mark out onto the measured length. holdMarks(marks, duration) then writes the state,
 * and holdMarks(duration) holds it.
 */
#include "engine/StoredValues.h"

#include <algorithm>
#include <cmath>

#include "engine/Trainer.h"
#include "platform/text/Text.h"

namespace engine {

std::int32_t heldInt(double value, IntRange range) {
    return std::clamp(platform::SaturatingInt32(value), range.lo, range.hi);
}

double heldTempo(double value) {
    return value > 0 ? std::clamp(value, kSlowestTempo, kFastestTempo) : 1.0;
}

void holdMarks(double duration) {
    using namespace Trainer;
    // Zero, negative and not-a-number durations all become 0, because any comparison with NaN is
    // false.
    if (!(duration > 0)) duration = 0;
    intLength = platform::SaturatingInt32(duration);
    if (std::isfinite(intSelEnd) && intSelEnd > duration) intSelEnd = duration;
    const bool marksValid = std::isfinite(intSelStart) && std::isfinite(intSelEnd) &&
                            intSelStart >= 0 && intSelStart < intSelEnd;
    if (!marksValid) {
        intSelStart = 0;
        intSelEnd = duration;
        intCleared = 0;
    }
    // Example: duration 125.7 gives intLength 125. Whole-song marks 0 to 125.7 then differ from 0
    // to 125, so intCleared becomes 1.
    if (!(intSelStart == 0 && intSelEnd == double(intLength))) intCleared = 1;
}

StoredMarks currentMarks() {
    return {.selStart = Trainer::intSelStart,
            .selEnd = Trainer::intSelEnd,
            .cleared = Trainer::intCleared,
            .length = Trainer::intLength};
}

void holdMarks(const StoredMarks& marks, double duration) {
    Trainer::intSelStart = marks.selStart;
    Trainer::intSelEnd = marks.selEnd;
    Trainer::intCleared = marks.cleared;
    Trainer::intLength = marks.length;
    holdMarks(duration);
}

double markOutAtSongEnd(double selEnd, std::int32_t storedLength, double estimate,
                        double duration) {
    if (!(estimate > 0) || !std::isfinite(estimate)) return selEnd;
    if (selEnd == estimate) return duration;
    const std::int32_t estimatedLength = platform::SaturatingInt32(estimate);
    // Example: estimate 200.4 truncates to 200. A mark out of 200 with a stored length of 200
    // becomes the measured duration truncated, e.g. 203 for 203.9.
    if (selEnd == double(estimatedLength) && storedLength == estimatedLength)
        return double(platform::SaturatingInt32(duration));
    return selEnd;
}

void holdMarksToMeasured(StoredMarks marks, double estimate, double duration) {
    marks.selEnd = markOutAtSongEnd(marks.selEnd, marks.length, estimate, duration);
    holdMarks(marks, duration);
}

}  // namespace engine
