#pragma once
// The popup slider's two mappings between the knob's Top (2, the top of its
// travel and the largest value, to 125, the bottom and the smallest) and the
// value it edits: the tempo in percent ("speed"), the semitones ("semi") or
// the cents ("cent", whose range follows the sign of the semitones). Pure
// functions; any thread.

#include <optional>
#include <string_view>

namespace slidermap {

inline constexpr int kTopMost = 2;
inline constexpr int kBottomMost = 125;

// The knob's Top after a drag to t: t held inside the travel.
int clampTop(int t);

// The value percentage of a knob position: 100 at the top, 0 at the bottom.
int percentAt(int top);

// The value for the knob at top; nothing for an unknown type. semitones is
// the number the semitone label shows.
std::optional<int> valueAt(std::string_view type, int top, int semitones);

// Where the knob stands for the value in force (tempo as a rate ratio, the
// label's semitones and cents); always inside the travel; nothing for an
// unknown type.
std::optional<int> topFor(std::string_view type, double speed, int semitones, int cents);

}  // namespace slidermap
