#pragma once
// The design data of the main window and its controls: place, size,
// pictures, texts and settings of each control, and the events each binds.
// Constant data, read on the GUI thread while the window is made.

#include <array>
#include <string_view>
#include <vector>

#include "engine/PlayerConstants.h"
#include "platform/gui/Picture.h"
#include "platform/gui/StaticText.h"

namespace frmMainDesign {

using platform::Color;
using PictureFunction = platform::PicturePtr (*)();
using Events = std::vector<std::string_view>;

struct Place {
    int left, top, width, height;
};

// The window.
inline constexpr int kWidth = 1000;
inline constexpr int kHeight = 352;
inline constexpr int kWidthWithoutPlaylist = 744;
inline constexpr const char* kTitle = "Practello";

// The skin buttons (imgButton) with the pictures of their three holders.
struct SkinButton {
    Place place;
    PictureFunction normal, lit, pressed;
};
extern const std::array<SkinButton, SkinButtonIndex::Count> kSkinButtons;
inline const Events kSkinButtonEvents = {"MouseDown", "MouseUp"};
// The holders of button i's normal, lit and pressed pictures, below the
// visible area: holder 0 normal, 1 lit, 2 pressed.
Place HolderPlace(int index, int holder);

// The VU meters: imgLeftVU(i) and imgRightVU(i), light 0 at the bottom.
inline constexpr int kLeftVULeft = 687, kRightVULeft = 703;
inline constexpr int kVULightWidth = 13, kVULightHeight = 8;
inline constexpr int VULightTop(int index) { return 318 - 11 * index; }

// Canvases that show one picture: the light holders and the knobs.
struct PictureCanvas {
    const char* name;
    Place place;
    PictureFunction picture;
};
extern const std::array<PictureCanvas, 3> kLightHolders;
extern const std::array<PictureCanvas, 4> kKnobs;
inline const Events kKnobEvents = {"MouseDown", "MouseDrag", "MouseUp"};

// Labels; text sizes are pixels. Most labels are visible, transparent,
// single-line and in the skin's label colour.
inline constexpr Color kLabelColor = 0x008B9D;
struct Label {
    const char* name;
    Place place;
    const char* text;
    int textSize;
    platform::TextAlign align;
    bool visible = true;
    bool transparent = true;
    Color textColor = kLabelColor;
    bool multiline = false;
    Events events = {};
};
extern const std::array<Label, 9> kLabels;

// The playlist list. Its two colours: an ordinary row is light text on
// dark, the playing row dark on light; the scroll bar is a light handle on
// a dark track.
inline constexpr Color kListDark = 0x0E1421;
inline constexpr Color kListLight = 0x008B9D;
struct List {
    Place place;
    int columns;
    const char* columnWidths;
    int textSize;
    int rowsShown;  // whole rows in the list's height
    bool dragReorder;
    Color scrollTrack;
    Color scrollHandle;
    Events events;
};
extern const List kPlaylist;

// The in-place entry field.
struct EntryField {
    Place place;
    Color textColor;
    Color backColor;
    int textSize;
    Events events;
};
extern const EntryField kEntryField;

// The export button.
struct ExportButton {
    Place place;
    const char* caption;
    Color textColor;
    Events events;
};
extern const ExportButton kExportButton;

// The two hidden players and the waveform strip.
inline constexpr Place kMoviePlayer1 = {532, 377, 170, 28};
inline const Events kMoviePlayer1Events = {"Stop"};
inline constexpr Place kMoviePlayerW = {532, 417, 170, 23};
struct WaveformStrip {
    Place place;
    Color PenColor;
    Color WaveBackgroundColor;
    Color PointerColor;
    bool Midline;
    Color MidlineColor;
    Color BackdropColor;
    bool DrawTicks;
    int TextSize;
    const char* TextFont;
    Color textColor;
    bool Scrollable;
    bool useWave;
    Color MarkerColour;
    Events events;
};
extern const WaveformStrip kWaveformStrip;

// Timers: all off at creation.
struct TimerDesign {
    const char* name;
    int period;
};
extern const std::array<TimerDesign, 5> kTimers;
inline const Events kTimerEvents = {"Action"};

}  // namespace frmMainDesign
