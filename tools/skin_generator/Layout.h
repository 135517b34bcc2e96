#pragma once
// Where the main window's controls sit: the backdrop leaves their places
// clear and draws sockets, slots and captions around them.

#include <QRect>
#include <QString>
#include <array>

namespace skin {

inline constexpr int kWindowWidth = 1000;
inline constexpr int kWindowHeight = 352;

enum class ButtonShape { Round, SmallRound, Wide, Narrow, Nudge };

// The 26 skin buttons: place and the pictures of their three faces.
struct ButtonPlace {
    int index;
    QRect rect;
    ButtonShape shape;
    const char* normal;
    const char* lit;
    const char* pressed;
};

// clang-format off
inline constexpr std::array<ButtonPlace, 26> kButtons = {{
    {0, {18, 157, 48, 49}, ButtonShape::Round, "ButtonRev", "ButtonRevHigh", "ButtonRevDown"},
    {1, {66, 157, 48, 49}, ButtonShape::Round, "ButtonPause", "ButtonPauseHigh", "ButtonPauseDown"},
    {2, {114, 157, 48, 49}, ButtonShape::Round, "ButtonPlay", "ButtonPlayHigh", "ButtonPlayDown"},
    {3, {162, 157, 48, 49}, ButtonShape::Round, "ButtonMarks", "ButtonMarksHigh", "ButtonMarksDown"},
    {4, {231, 157, 48, 49}, ButtonShape::Round, "ButtonRep", "ButtonRepHigh", "ButtonRepDown"},
    {5, {308, 171, 31, 33}, ButtonShape::SmallRound, "ButtonSmMinus", "ButtonSmMinus", "ButtonSmMinusDown"},
    {6, {339, 171, 31, 33}, ButtonShape::SmallRound, "ButtonSmPluss", "ButtonSmPluss", "ButtonSmPlussDown"},
    {7, {308, 253, 31, 33}, ButtonShape::SmallRound, "ButtonSmMinus", "ButtonSmMinus", "ButtonSmMinusDown"},
    {8, {339, 253, 31, 33}, ButtonShape::SmallRound, "ButtonSmPluss", "ButtonSmPluss", "ButtonSmPlussDown"},
    {9, {308, 297, 31, 33}, ButtonShape::SmallRound, "ButtonSmMinus", "ButtonSmMinus", "ButtonSmMinusDown"},
    {10, {339, 297, 31, 33}, ButtonShape::SmallRound, "ButtonSmPluss", "ButtonSmPluss", "ButtonSmPlussDown"},
    {11, {247, 297, 31, 33}, ButtonShape::SmallRound, "ButtonSmClear", "ButtonSmClearHigh", "ButtonSmClearDown"},
    {12, {97, 297, 31, 33}, ButtonShape::SmallRound, "ButtonSmOut", "ButtonSmOutHigh", "ButtonSmOutDown"},
    {13, {97, 253, 31, 33}, ButtonShape::SmallRound, "ButtonSmIn", "ButtonSmInHigh", "ButtonSmInDown"},
    {14, {20, 237, 49, 31}, ButtonShape::Wide, "ButtonMenuMenu", "ButtonMenuMenu", "ButtonMenuMenuDown"},
    {15, {20, 271, 49, 31}, ButtonShape::Wide, "ButtonMenuLoad", "ButtonMenuLoad", "ButtonMenuLoadDown"},
    {16, {20, 304, 49, 31}, ButtonShape::Wide, "ButtonMenuSave", "ButtonMenuSave", "ButtonMenuSaveDown"},
    {17, {757, 302, 31, 33}, ButtonShape::Narrow, "playlistREVUp", "playlistREVUp", "playlistREVDown"},
    {18, {789, 302, 31, 33}, ButtonShape::Narrow, "playlistFWDUp", "playlistFWDUp", "playlistFWDDown"},
    {19, {826, 304, 49, 31}, ButtonShape::Wide, "playlistAddUp", "playlistAddUp", "playlistAddDown"},
    {20, {879, 304, 49, 31}, ButtonShape::Wide, "playlistDelUp", "playlistDelUp", "playlistDelDown"},
    {21, {932, 304, 49, 31}, ButtonShape::Wide, "playlistExportUp", "playlistExportUp", "playlistExportDown"},
    {22, {218, 261, 19, 9}, ButtonShape::Nudge, "ButtonFramePlus", "ButtonFramePlus", "ButtonFramePlusDown"},
    {23, {218, 271, 19, 9}, ButtonShape::Nudge, "ButtonFrameMinus", "ButtonFrameMinus", "ButtonFrameMinusDown"},
    {24, {218, 305, 19, 9}, ButtonShape::Nudge, "ButtonFramePlus", "ButtonFramePlus", "ButtonFramePlusDown"},
    {25, {218, 315, 19, 9}, ButtonShape::Nudge, "ButtonFrameMinus", "ButtonFrameMinus", "ButtonFrameMinusDown"},
}};
// clang-format on

// The labels that show text on the backdrop (all but the hidden one).
struct LabelPlace {
    const char* name;
    QRect rect;
    int textSize;
    Qt::Alignment align;
    const char* sample;  // a text it shows, for the preview
};

inline const std::array<LabelPlace, 8> kLabels = {{
    {"labTrackName", {29, 24, 417, 19}, 14, Qt::AlignLeft, "Filename: <none loaded>"},
    {"labTrackInfo",
     {30, 46, 309, 26},
     10,
     Qt::AlignLeft,
     "Sample Rate: 44100 Hz\nSample Size: 16 bit"},
    {"labPosition", {308, 47, 139, 23}, 20, Qt::AlignRight, "00:01:23.12"},
    {"labTempo", {380, 179, 68, 20}, 12, Qt::AlignHCenter, "100%"},
    {"labSemi", {379, 261, 68, 20}, 12, Qt::AlignHCenter, "0"},
    {"labCents", {379, 304, 68, 21}, 12, Qt::AlignHCenter, "0"},
    {"labSelStart", {140, 261, 78, 20}, 12, Qt::AlignHCenter, "00:00:12.05"},
    {"labSelEnd", {140, 304, 78, 21}, 12, Qt::AlignHCenter, "--:--:--"},
}};

inline constexpr QRect kWaveformStrip{29, 76, 418, 44};
inline constexpr QRect kPlaylistList{764, 33, 211, 263};

// A knob and the travel of its top (vertical knobs) or left edge (pan).
struct KnobPlace {
    const char* picture;
    QRect rect;  // at its place when the window is built
    bool vertical;
    int travelFrom, travelTo;  // top or left, first to last
    int detent;                // -1: none
};

inline constexpr KnobPlace kBass{"SliderGrey", {502, 115, 27, 67}, true, 43, 189, 115};
inline constexpr KnobPlace kTreble{"SliderGrey", {564, 115, 27, 67}, true, 43, 189, 115};
inline constexpr KnobPlace kVolume{"SliderRed", {638, 150, 27, 67}, true, 43, 259, -1};
inline constexpr KnobPlace kPan{"SliderBlue", {519, 301, 54, 22}, false, 487, 552, 519};
inline constexpr std::array<KnobPlace, 4> kKnobs = {kBass, kTreble, kVolume, kPan};

// The two VU meters: 26 lights each, light 0 at the bottom.
inline constexpr int kVuLights = 26;
inline constexpr int kVuLeftX = 687;
inline constexpr int kVuRightX = 703;
inline constexpr QSize kLightSize{13, 8};
inline constexpr int vuLightTop(int i) { return 318 - 11 * i; }

// The popup slider: its window and the travel of its knob's top.
inline constexpr QSize kSliderWindow{25, 164};
inline constexpr QRect kSliderKnob{5, 63, 15, 37};
inline constexpr int kSliderKnobTopMost = 2;
inline constexpr int kSliderKnobLowest = 125;

}  // namespace skin
