#pragma once
// Settings read back from the program's own files (loop files and playlist
// rows) are held to what the controls can set before the player takes them:
// the knobs' ranges, the pitch and tempo limits, and marks within the song.
// GUI thread, like the player state these write.

#include <cstdint>

namespace engine {

struct IntRange {
    std::int32_t lo;
    std::int32_t hi;
};

inline constexpr IntRange kVolumeRange{.lo = 0, .hi = 256};
inline constexpr IntRange kToneRange{.lo = -255, .hi = 255};  // treble and bass
inline constexpr IntRange kPanRange{.lo = -128, .hi = 127};
inline constexpr IntRange kPitchRange{.lo = -2400, .hi = 2400};  // cents
inline constexpr double kSlowestTempo = 0.2;
inline constexpr double kFastestTempo = 2.0;

// A number read from a file as a whole number within range: truncated
// toward zero, not-a-number as 0, then held to the range.
std::int32_t heldInt(double value, IntRange range);

// A tempo read from a file, within 0.2 .. 2.0; one that is not above 0 (or
// no number) is the normal tempo.
double heldTempo(double value);

// The marks of the player state (Trainer::intSelStart, intSelEnd) held to a
// song of duration seconds, with the song's length in whole seconds
// (intLength) and the marks-set flag (intCleared) to match. A mark out past
// the end is held at it; marks that are unset, not numbers, outside the song
// or the wrong way round mean the whole song; marks other than the whole
// song in whole seconds count as set.
void holdMarks(double duration);

// The marks of the player state with their flag and the song's length, as a
// loop file gave them: kept to be held again once the song's measured length
// replaces the estimate they were first held to.
struct StoredMarks {
    double selStart = 0;
    double selEnd = 0;
    std::int32_t cleared = 0;
    std::int32_t length = 0;
};
StoredMarks currentMarks();
// The player state's marks become marks, then are held to duration.
void holdMarks(const StoredMarks& marks, double duration);

// A mark out stored (in a loop file, a playlist row) for a song whose
// container estimated its length at estimate seconds and whose measured
// length is duration. One that stands at the estimated end was stored before
// the song was measured and means the song's end: the estimate itself gives
// the duration; its whole seconds, where the stored length (storedLength) is
// those whole seconds too (the end the mark verbs fall back to), give the
// duration's whole seconds. Any other mark out is the one stored.
double markOutAtSongEnd(double selEnd, std::int32_t storedLength, double estimate, double duration);

// Stored marks held to the song's measured length (duration) where that is
// known already when they are applied: a mark out at the estimated end means
// the song's end (markOutAtSongEnd), as it does when the length comes later.
void holdMarksToMeasured(StoredMarks marks, double estimate, double duration);

}  // namespace engine
