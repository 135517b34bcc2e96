/*
 * Holds the constant design tables that the header declares: the skin buttons with their three
 * pictures, the lights, knobs, labels, playlist list, entry field, export button, waveform strip
 * and timers. The creation steps in frmMainLayout.cpp walk each table by position and store each
 * new control in a window field taken from a parallel array of field pointers. Because of this,
 * the order of each table must match that array. Picture fields hold functions, and these are
 * called only while a control is being made.
 */
#include "mainwindow/frmMainDesign.h"

#include <algorithm>

#include "mainwindow/SkinPictures.h"

namespace frmMainDesign {

using platform::TextAlign;

// Index order: 0 reverse, 1 pause, 2 play, 3 play marks, 4 repeat, 5-10
// tempo, semitone and cent minus/plus, 11 clear marks, 12 mark out, 13 mark
// in, 14 menu, 15 load, 16 save loop, 17-21 playlist previous, next, add,
// delete, export, 22-25 frame nudges of the mark in and the mark out.
const std::array<SkinButton, SkinButtonIndex::Count> kSkinButtons = {{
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
    // at() checks the index against the table, so an index outside 0 to Count-1 throws
    // std::out_of_range instead of reading past it.
    const Place& button = kSkinButtons.at(index).place;
    // A holder is at least 35 by 35 pixels and a bigger button keeps its own size. For example, a
    // 19 by 9 frame nudge gets a 35 by 35 holder, while the 48 by 49 play button keeps 48 by 49.
    int width = std::max(button.width, 35), height = std::max(button.height, 35);
    // Index 7, holder 2 gives left 247 + 2*150 + 2*50 = 647 and top 377 + 1*72 = 449. Index 25
    // lands on top 737. Every top is below the window's 352-pixel height, and the 50-pixel step
    // exceeds the widest button (49), so neighbouring holders do not overlap.
    return {247 + (index % 5) * 150 + holder * 50, 377 + (index / 5) * 72, width, height};
}

// The order green, yellow, grey matches the field pointers in createMeters.
const std::array<PictureCanvas, 3> kLightHolders = {{
    {"imgGreenLight", {379, 646, 17, 13}, LightsGreen},
    {"imgYellowLight", {379, 665, 20, 13}, LightsYellow},
    {"imgGreyLight", {379, 683, 23, 12}, LightsGrey},
}};

// The order must match imgSliderRed, imgSliderTreble, imgSliderTreble1 and imgSliderBlue in
// createKnobs. The trailing comments give what each knob sets.
const std::array<PictureCanvas, 4> kKnobs = {{
    {"imgSliderRed", {638, 150, 27, 67}, SliderRed},       // volume
    {"imgSliderTreble", {564, 115, 27, 67}, SliderGrey},   // treble
    {"imgSliderTreble1", {502, 115, 27, 67}, SliderGrey},  // bass
    {"imgSliderBlue", {519, 301, 54, 22}, SliderBlue},     // pan
}};

namespace {
// The tempo, semitone and cent labels answer hover, movement and clicks. frmMainHandlers holds a
// handler for each of these, such as labTempo_MouseEnter.
const Events kValueLabelEvents = {"MouseEnter", "MouseExit", "MouseMove", "MouseDown", "MouseUp"};
// The mark labels answer clicks only.
const Events kMarkLabelEvents = {"MouseDown", "MouseUp"};
}  // namespace

// The order must match the label field pointers in createLabels. Fields left out take the Label
// defaults: visible, transparent, the label colour, single-line and no events. labTrackInfo is
// multiline, so its "\r" splits its text into two lines.
const std::array<Label, 9> kLabels = {{
    {.name = "labTrackName",
     .place = {29, 24, 417, 19},
     .text = "Filename: <none loaded>",
     .textSize = 14,
     .align = TextAlign::Left},
    {.name = "labTrackInfo",
     .place = {30, 46, 309, 26},
     .text = "Sample Rate\rSample Size:",
     .textSize = 10,
     .align = TextAlign::Left,
     .multiline = true},
    {.name = "labPosition",
     .place = {308, 47, 139, 23},
     .text = "00:00:00",
     .textSize = 20,
     .align = TextAlign::Right},
    {.name = "labTempo",
     .place = {380, 179, 68, 20},
     .text = "100%",
     .textSize = 12,
     .align = TextAlign::Center,
     .events = kValueLabelEvents},
    {.name = "labSemi",
     .place = {379, 261, 68, 20},
     .text = "0",
     .textSize = 12,
     .align = TextAlign::Center,
     .events = kValueLabelEvents},
    {.name = "labCents",
     .place = {379, 304, 68, 21},
     .text = "0",
     .textSize = 12,
     .align = TextAlign::Center,
     .events = kValueLabelEvents},
    {.name = "labSelStart",
     .place = {140, 261, 78, 20},
     .text = "--:--:--",
     .textSize = 12,
     .align = TextAlign::Center,
     .events = kMarkLabelEvents},
    {.name = "labSelEnd",
     .place = {140, 304, 78, 21},
     .text = "--:--:--",
     .textSize = 12,
     .align = TextAlign::Center,
     .events = kMarkLabelEvents},
    {.name = "labInOut",
     .place = {114, 367, 148, 17},
     .text = "Untitled",
     .textSize = 12,
     .align = TextAlign::Left,
     .visible = false,
     .transparent = false,
     .textColor = 0x000000},
}};

// Of the 14 columns only the first shows, taking all the width ("*"). The other 13 are zero wide.
// At 17 rows in 263 pixels, each row is about 15 pixels tall.
const List kPlaylist = {
    .place = {764, 33, 211, 263},
    .columns = 14,
    .columnWidths = "*,0,0,0,0,0,0,0,0,0,0,0,0,0",
    .textSize = 12,
    .rowsShown = 17,
    .dragReorder = true,
    .scrollTrack = kListDark,
    .scrollHandle = kListLight,
    .events = {"CellBackgroundPaint", "CellTextPaint", "GotFocus", "DragReorderRows", "DoubleClick",
               "CellClick", "CellAction", "MouseDown", "MouseEnter", "MouseExit"},
};

// The text colour equals kLabelColor. createEntryField also makes the field borderless, centred
// and hidden.
const EntryField kEntryField = {.place = {379, 365, 69, 19},
                                .textColor = 0x008B9D,
                                .backColor = 0x12192B,
                                .textSize = 12,
                                .events = {"KeyDown"}};

// This is the one button bound to Action. BevelButton1_Action answers it.
const ExportButton kExportButton = {
    .place = {10, 538, 77, 28}, .caption = "Export", .textColor = 0x000000, .events = {"Action"}};

// createWaveformStrip copies each field onto WaveformCanvas1 one by one. HeadMoved goes to
// WaveformCanvas1_HeadMoved.
const WaveformStrip kWaveformStrip = {
    .place = {29, 76, 418, 44},
    .PenColor = 0x008B9D,
    .WaveBackgroundColor = 0x101626,
    .PointerColor = 0x8E0000,
    .Midline = true,
    .MidlineColor = 0x008B9D,
    .BackdropColor = 0xE5E5E5,
    .DrawTicks = false,
    .TextSize = 0,
    .TextFont = "System",
    .textColor = 0xF1FFED,
    .Scrollable = false,
    .useWave = true,
    .MarkerColour = 0x00F819,
    .events = {"HeadMoved"},
};

// The order must match the timer fields in createTimers. All five start off, and Timer1's period
// is a hundredth of Timer3's.
const std::array<TimerDesign, 5> kTimers = {{
    {"Timer1", 50},
    {"Timer3", 5000},
    {"Timer4", 500},
    {"tmrSlider", 500},
    {"waveTimer", 1000},
}};

}  // namespace frmMainDesign
