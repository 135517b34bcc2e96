#pragma once
// One playlist row as plain data: the 14 text cells of a song in the
// playlist list, with names for their columns. Used on the GUI thread by the
// playlist module and its file reader and writer.

#include <array>
#include <string>
#include <string_view>

namespace playlist {

// The columns of a row; only Name is shown.
namespace Column {
inline constexpr int Name = 0;
inline constexpr int Path = 1;
inline constexpr int Playing = 2;  // "*" on the row the loaded song came from
inline constexpr int Volume = 3;
inline constexpr int Treble = 4;
inline constexpr int Bass = 5;
inline constexpr int Pan = 6;
inline constexpr int Pitch = 7;
inline constexpr int Speed = 8;
inline constexpr int SelStart = 9;
inline constexpr int SelEnd = 10;
inline constexpr int Length = 11;
inline constexpr int Cleared = 12;
inline constexpr int Repeat = 13;
}  // namespace Column

inline constexpr int kColumnCount = 14;
inline constexpr std::string_view kPlayingMark = "*";

using Row = std::array<std::string, kColumnCount>;

// The text as one cell holds it: every CR and LF becomes a space, so that a
// cell is always exactly one line of a playlist file.
std::string CellText(std::string_view text);

}  // namespace playlist
