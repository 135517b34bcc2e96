#include "mainwindow/frmMainDesign.h"

#include <algorithm>

#include "mainwindow/SkinPictures.h"

namespace frmMainDesign {

using platform::TextAlign;

// Index order: 0 reverse, 1 pause, 2 play, 3 play marks, 4 repeat, 5-10
// tempo, semitone and cent minus/plus, 11 clear marks, 12 mark out, 13 mark
// in, 14 menu, 15 load, 16 save loop, 17-21 playlist previous, next, add,
// delete, export, 22-25 frame nudges of the mark in and the mark out.
const std::array<SkinButton, 26> kSkinButtons = {{
    {{18, 157, 48, 49}, ButtonRev, ButtonRevHigh, ButtonRevDown},
    {{66, 157, 48, 49}, ButtonPause, ButtonPauseHigh, ButtonPauseDown},
    {{114, 157, 48, 49}, ButtonPlay, ButtonPlayHigh, ButtonPlayDown},
    {{162, 157, 48, 49}, ButtonMarks, ButtonMarksHigh, ButtonMarksDown},
    {{231, 157, 48, 49}, ButtonRep, ButtonRepHigh, ButtonRepDown},
    {{308, 171, 31, 33}, ButtonSmMinus, ButtonSmMinus, ButtonSmMinusDown},
    {{339, 171, 31, 33}, ButtonSmPluss, ButtonSmPluss, ButtonSmPlussDown},
    {{308, 253, 31, 33}, ButtonSmMinus, ButtonSmMinus, ButtonSmMinusDown},
    {{339, 253, 31, 33}, ButtonSmPluss, ButtonSmPluss, ButtonSmPlussDown},
    {{308, 297, 31, 33}, ButtonSmMinus, ButtonSmMinus, ButtonSmMinusDown},
    {{339, 297, 31, 33}, ButtonSmPluss, ButtonSmPluss, ButtonSmPlussDown},
    {{247, 297, 31, 33}, ButtonSmClear, ButtonSmClearHigh, ButtonSmClearDown},
    {{97, 297, 31, 33}, ButtonSmOut, ButtonSmOutHigh, ButtonSmOutDown},
    {{97, 253, 31, 33}, ButtonSmIn, ButtonSmInHigh, ButtonSmInDown},
    {{20, 237, 49, 31}, ButtonMenuMenu, ButtonMenuMenu, ButtonMenuMenuDown},
    {{20, 271, 49, 31}, ButtonMenuLoad, ButtonMenuLoad, ButtonMenuLoadDown},
    {{20, 304, 49, 31}, ButtonMenuSave, ButtonMenuSave, ButtonMenuSaveDown},
    {{757, 302, 31, 33}, playlistREVUp, playlistREVUp, playlistREVDown},
    {{789, 302, 31, 33}, playlistFWDUp, playlistFWDUp, playlistFWDDown},
    {{826, 304, 49, 31}, playlistAddUp, playlistAddUp, playlistAddDown},
    {{879, 304, 49, 31}, playlistDelUp, playlistDelUp, playlistDelDown},
    {{932, 304, 49, 31}, playlistExportUp, playlistExportUp, playlistExportDown},
    {{218, 261, 19, 9}, ButtonFramePlus, ButtonFramePlus, ButtonFramePlusDown},
    {{218, 271, 19, 9}, ButtonFrameMinus, ButtonFrameMinus, ButtonFrameMinusDown},
    {{218, 305, 19, 9}, ButtonFramePlus, ButtonFramePlus, ButtonFramePlusDown},
    {{218, 315, 19, 9}, ButtonFrameMinus, ButtonFrameMinus, ButtonFrameMinusDown},
}};

// Five indexes a row, the three holders of an index side by side; rows from
// top 377 to 737, lefts from 247 on.
Place HolderPlace(int index, int holder) {
    const Place& button = kSkinButtons.at(index).place;
    int width = std::max(button.width, 35), height = std::max(button.height, 35);
    return {247 + (index % 5) * 150 + holder * 50, 377 + (index / 5) * 72, width, height};
}

const std::array<PictureCanvas, 3> kLightHolders = {{
    {"imgGreenLight", {379, 646, 17, 13}, LightsGreen},
    {"imgYellowLight", {379, 665, 20, 13}, LightsYellow},
    {"imgGreyLight", {379, 683, 23, 12}, LightsGrey},
}};

const std::array<PictureCanvas, 4> kKnobs = {{
    {"imgSliderRed", {638, 150, 27, 67}, SliderRed},       // volume
    {"imgSliderTreble", {564, 115, 27, 67}, SliderGrey},   // treble
    {"imgSliderTreble1", {502, 115, 27, 67}, SliderGrey},  // bass
    {"imgSliderBlue", {519, 301, 54, 22}, SliderBlue},     // pan
}};

namespace {
constexpr Color kLabelColor = 0x008B9D;
const Events kValueLabelEvents = {"MouseEnter", "MouseExit", "MouseMove", "MouseDown", "MouseUp"};
const Events kMarkLabelEvents = {"MouseDown", "MouseUp"};
}  // namespace

const std::array<Label, 9> kLabels = {{
    {"labTrackName",
     {29, 24, 417, 19},
     "Filename: <none loaded>",
     14,
     TextAlign::Left,
     true,
     true,
     kLabelColor,
     false,
     {}},
    {"labTrackInfo",
     {30, 46, 309, 26},
     "Sample Rate\rSample Size:",
     10,
     TextAlign::Left,
     true,
     true,
     kLabelColor,
     true,
     {}},
    {"labPosition",
     {308, 47, 139, 23},
     "00:00:00",
     20,
     TextAlign::Right,
     true,
     true,
     kLabelColor,
     false,
     {}},
    {"labTempo",
     {380, 179, 68, 20},
     "100%",
     12,
     TextAlign::Center,
     true,
     true,
     kLabelColor,
     false,
     kValueLabelEvents},
    {"labSemi",
     {379, 261, 68, 20},
     "0",
     12,
     TextAlign::Center,
     true,
     true,
     kLabelColor,
     false,
     kValueLabelEvents},
    {"labCents",
     {379, 304, 68, 21},
     "0",
     12,
     TextAlign::Center,
     true,
     true,
     kLabelColor,
     false,
     kValueLabelEvents},
    {"labSelStart",
     {140, 261, 78, 20},
     "--:--:--",
     12,
     TextAlign::Center,
     true,
     true,
     kLabelColor,
     false,
     kMarkLabelEvents},
    {"labSelEnd",
     {140, 304, 78, 21},
     "--:--:--",
     12,
     TextAlign::Center,
     true,
     true,
     kLabelColor,
     false,
     kMarkLabelEvents},
    {"labInOut",
     {114, 367, 148, 17},
     "Untitled",
     12,
     TextAlign::Left,
     false,
     false,
     0x000000,
     false,
     {}},
}};

const List kPlaylist = {
    {764, 33, 211, 263},
    14,
    "*,0,0,0,0,0,0,0,0,0,0,0,0,0",
    12,
    true,
    {"CellBackgroundPaint", "CellTextPaint", "GotFocus", "DragReorderRows", "DoubleClick",
     "CellClick", "CellAction", "MouseDown", "MouseEnter", "MouseExit"},
};

const EntryField kEntryField = {{379, 365, 69, 19}, 0x008B9D, 0x12192B, 12, {"KeyDown"}};

const ExportButton kExportButton = {{10, 538, 77, 28}, "Export", 0x000000, {"Action"}};

const WaveformStrip kWaveformStrip = {
    {29, 76, 418, 44},
    0x008B9D,  // PenColor
    0x101626,  // WaveBackgroundColor
    0x8E0000,  // PointerColor
    true,      // Midline
    0x008B9D,  // MidlineColor
    0xE5E5E5,  // BackdropColor
    false,     // DrawTicks
    0,         // TextSize
    "System",  // TextFont
    0xF1FFED,  // textColor
    false,     // Scrollable
    true,      // useWave
    0x00F819,  // MarkerColour
    {"HeadMoved"},
};

const std::array<TimerDesign, 5> kTimers = {{
    {"Timer1", 50},
    {"Timer3", 5000},
    {"Timer4", 500},
    {"tmrSlider", 500},
    {"waveTimer", 1000},
}};

}  // namespace frmMainDesign
