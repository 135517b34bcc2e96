#pragma once
// Names for the numbers that the player's state holds: the indexes of the
// main window's 26 skin buttons, the transport's play types, the popup
// slider's modes and the number of lights of a VU meter. The Trainer state
// keeps its plain Int32 values; these are the values' names. Used on the
// GUI thread, like the state itself.

#include <cstdint>

namespace SkinButtonIndex {
enum : std::int32_t {
    Reverse = 0,
    Pause = 1,
    Play = 2,
    PlayMarks = 3,
    Repeat = 4,
    TempoMinus = 5,
    TempoPlus = 6,
    SemitoneMinus = 7,
    SemitonePlus = 8,
    CentMinus = 9,
    CentPlus = 10,
    ClearMarks = 11,
    MarkOut = 12,
    MarkIn = 13,
    Menu = 14,
    Load = 15,
    SaveLoop = 16,
    PlaylistPrevious = 17,
    PlaylistNext = 18,
    PlaylistAdd = 19,
    PlaylistDelete = 20,
    PlaylistExport = 21,
    MarkInPlusFrame = 22,
    MarkInMinusFrame = 23,
    MarkOutPlusFrame = 24,
    MarkOutMinusFrame = 25,
    Count = 26,
};
}  // namespace SkinButtonIndex

// Trainer::intPlayType
namespace PlayType {
enum : std::int32_t { Stopped = 0, Play = 1, PlayMarks = 2 };
}

// Trainer::intSliderEnabled
namespace SliderMode {
enum : std::int32_t { Off = 0, Hover = 1, RightClick = 2 };
}

// Lights of one VU meter (imgLeftVU / imgRightVU and Trainer::intVULeft / intVURight).
inline constexpr std::int32_t kVULightCount = 26;

// What the position label shows while a play waits for its sound to be
// decoded (the song is still being read where it plays).
inline constexpr const char* kReadingSongText = "Reading...";
