#pragma once
// The main window's four knobs as numbers: where each knob may travel, the
// value a knob position stands for, the position a stored value puts a knob
// at, and the detents that catch a tone or pan knob near its centre. Plain
// functions, used on the GUI thread by the knob handlers.
//
// Position to value and value to position are two separate rules that do not
// undo each other (a stored treble of 249 puts the knob where 239 is read);
// each keeps the whole part of its intermediate percentages.

#include <cstdint>

namespace knobs {

// The range of a knob's moving coordinate (Top for volume, treble and bass,
// Left for pan), ends included.
struct Travel {
    std::int32_t low;
    std::int32_t high;
};

inline constexpr Travel kVolumeTravel{.low = 43, .high = 259};
inline constexpr Travel kToneTravel{.low = 43, .high = 189};
inline constexpr Travel kPanTravel{.low = 487, .high = 552};

// A knob at position dragged by delta pixels: it follows the mouse and stops
// at the ends of its travel.
std::int32_t dragTo(std::int32_t position, std::int32_t delta, Travel travel);

// Knob position to stored value.
std::int32_t volumeAtTop(std::int32_t top);  // 0 .. 256
std::int32_t toneAtTop(std::int32_t top);    // -255 .. 255 (treble and bass)
std::int32_t panAtLeft(std::int32_t left);   // -128 .. 127

// Stored value to knob position, within the travel whatever the value (a
// hand-edited preferences or loop file may hold any number).
std::int32_t topForVolume(std::int32_t volume);
std::int32_t topForTone(std::int32_t tone);
std::int32_t leftForPan(std::int32_t pan);

// Where a released knob comes to rest: a tone knob between Top 111 and 119
// snaps to 115 (flat), a pan knob between Left 515 and 523 to 519 (centre).
std::int32_t toneDetent(std::int32_t top);
std::int32_t panDetent(std::int32_t left);

}  // namespace knobs
