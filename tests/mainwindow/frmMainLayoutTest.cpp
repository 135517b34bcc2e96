// The built main window against its design: every control's class, place,
// size, visibility, settings and bound events.

#include <QHeaderView>
#include <algorithm>
#include <map>
#include <set>

#include "mainwindow/SkinPictures.h"
#include "tests/mainwindow/MainWindowFixture.h"

using platform::Control;
using platform::TextAlign;

namespace {

// One expected control: its name, its array index (kNone outside arrays), its class name, its
// geometry, its visibility and its bound event names. The events are compared with ==, so their
// order matters.
struct Row {
    std::string name;
    int index;
    const char* cls;
    int left, top, width, height;
    bool visible;
    std::vector<std::string> events;
};

// The index given to FindControl for controls that belong to no array.
constexpr int kNone = platform::kNoIndex;
// The five mouse events shared by labTempo, labSemi and labCents.
const std::vector<std::string> kValueLabelEvents = {"MouseEnter", "MouseExit", "MouseMove",
                                                    "MouseDown", "MouseUp"};

// The skin buttons: left, top, width, height by index.
constexpr int kButtons[26][4] = {
    {18, 157, 48, 49},  {66, 157, 48, 49},  {114, 157, 48, 49}, {162, 157, 48, 49},
    {231, 157, 48, 49}, {308, 171, 31, 33}, {339, 171, 31, 33}, {308, 253, 31, 33},
    {339, 253, 31, 33}, {308, 297, 31, 33}, {339, 297, 31, 33}, {247, 297, 31, 33},
    {97, 297, 31, 33},  {97, 253, 31, 33},  {20, 237, 49, 31},  {20, 271, 49, 31},
    {20, 304, 49, 31},  {757, 302, 31, 33}, {789, 302, 31, 33}, {826, 304, 49, 31},
    {879, 304, 49, 31}, {932, 304, 49, 31}, {218, 261, 19, 9},  {218, 271, 19, 9},
    {218, 305, 19, 9},  {218, 315, 19, 9},
};

// Lists the 22 single controls, then adds three rows per index for imgButton, imgLeftVU and
// imgRightVU, for 22 + 78 = 100 rows.
std::vector<Row> designedControls() {
    std::vector<Row> rows = {
        {"MoviePlayer1", kNone, "MoviePlayer", 532, 377, 170, 28, false, {"Stop"}},
        {"MoviePlayerW", kNone, "WaveformPlayer", 532, 417, 170, 23, false, {}},
        {"WaveformCanvas1", kNone, "WaveformCanvas", 29, 76, 418, 44, true, {"HeadMoved"}},
        {"imgGreenLight", kNone, "Canvas", 379, 646, 17, 13, true, {}},
        {"imgYellowLight", kNone, "Canvas", 379, 665, 20, 13, true, {}},
        {"imgGreyLight", kNone, "Canvas", 379, 683, 23, 12, true, {}},
        {"imgSliderRed",
         kNone,
         "Canvas",
         638,
         150,
         27,
         67,
         true,
         {"MouseDown", "MouseDrag", "MouseUp"}},
        {"imgSliderTreble",
         kNone,
         "Canvas",
         564,
         115,
         27,
         67,
         true,
         {"MouseDown", "MouseDrag", "MouseUp"}},
        {"imgSliderTreble1",
         kNone,
         "Canvas",
         502,
         115,
         27,
         67,
         true,
         {"MouseDown", "MouseDrag", "MouseUp"}},
        {"imgSliderBlue",
         kNone,
         "Canvas",
         519,
         301,
         54,
         22,
         true,
         {"MouseDown", "MouseDrag", "MouseUp"}},
        {"labTrackName", kNone, "StaticText", 29, 24, 417, 19, true, {}},
        {"labTrackInfo", kNone, "StaticText", 30, 46, 309, 26, true, {}},
        {"labPosition", kNone, "StaticText", 308, 47, 139, 23, true, {}},
        {"labTempo", kNone, "StaticText", 380, 179, 68, 20, true, kValueLabelEvents},
        {"labSemi", kNone, "StaticText", 379, 261, 68, 20, true, kValueLabelEvents},
        {"labCents", kNone, "StaticText", 379, 304, 68, 21, true, kValueLabelEvents},
        {"labSelStart", kNone, "StaticText", 140, 261, 78, 20, true, {"MouseDown", "MouseUp"}},
        {"labSelEnd", kNone, "StaticText", 140, 304, 78, 21, true, {"MouseDown", "MouseUp"}},
        {"labInOut", kNone, "StaticText", 114, 367, 148, 17, false, {}},
        {"lstPlaylist",
         kNone,
         "Listbox",
         764,
         33,
         211,
         263,
         true,
         {"CellBackgroundPaint", "CellTextPaint", "GotFocus", "DragReorderRows", "DoubleClick",
          "CellClick", "CellAction", "MouseDown", "MouseEnter", "MouseExit"}},
        {"txtInput", kNone, "TextField", 379, 365, 69, 19, false, {"KeyDown"}},
        {"BevelButton1", kNone, "BevelButton", 10, 538, 77, 28, true, {"Action"}},
    };
    for (int i = 0; i < 26; ++i) {
        const int* b = kButtons[i];
        rows.push_back(
            {"imgButton", i, "Canvas", b[0], b[1], b[2], b[3], true, {"MouseDown", "MouseUp"}});
        // The VU segments stack upward 11 pixels apart. Index 0 sits at top 318 and index 25 at
        // 318 - 275 = 43.
        rows.push_back({"imgLeftVU", i, "Canvas", 687, 318 - 11 * i, 13, 8, true, {}});
        rows.push_back({"imgRightVU", i, "Canvas", 703, 318 - 11 * i, 13, 8, true, {}});
    }
    return rows;
}

TEST_F(MainWindowTest, EveryControlIsInItsDesignedPlaceWithItsEvents) {
    for (const Row& row : designedControls()) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.index));
        Control* c = window->FindControl(row.name, row.index);
        // ASSERT returns from the whole test at the first missing control, because the checks
        // after it would dereference null.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), row.cls);
        EXPECT_EQ(c->Left(), row.left);
        EXPECT_EQ(c->Top(), row.top);
        EXPECT_EQ(c->Width(), row.width);
        EXPECT_EQ(c->Height(), row.height);
        EXPECT_EQ(c->Visible(), row.visible);
        EXPECT_TRUE(c->Enabled());
        EXPECT_EQ(c->BoundEvents(), row.events);
    }
}

// 183 controls are the 27 singles plus 6 arrays of 26, and 33 names are 27 + 6. The 102 bindings
// add up as 45 from the single rows, 52 from imgButton (26 * 2) and 5 from the timers' Action.
TEST_F(MainWindowTest, TheWindowHas183ControlsUnder33NamesAnd102Bindings) {
    std::set<std::string> names;
    std::size_t bindings = 0;
    for (const Control* c : window->Controls()) {
        names.insert(c->Name());
        bindings += c->BoundEvents().size();
    }
    EXPECT_EQ(window->Controls().size(), 183u);
    EXPECT_EQ(names.size(), 33u);
    EXPECT_EQ(bindings, 102u);
    for (const char* array : {"imgButton", "imgButtonNorm", "imgButtonHigh", "imgButtonDown",
                              "imgLeftVU", "imgRightVU"}) {
        for (int i = 0; i < 26; ++i)
            EXPECT_NE(window->FindControl(array, i), nullptr) << array << i;
        // Index 26 is one past each array. FindControl must return null there, while the imgButton
        // accessor throws out_of_range.
        EXPECT_EQ(window->FindControl(array, 26), nullptr) << array;
    }
    EXPECT_THROW(window->imgButton(26), std::out_of_range);
}

TEST_F(MainWindowTest, TheWindowIsAFixedTitledFrameOfTheDesignedSize) {
    EXPECT_EQ(window->Width(), 1000);
    EXPECT_EQ(window->Height(), 352);
    EXPECT_EQ(window->Title(), "Practello");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Backdrop(), background());
    // Close and minimize are offered but maximize is not. A content minimum size equal to its
    // maximum keeps the window from being resized.
    Qt::WindowFlags f = window->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->content()->minimumSize(), window->content()->maximumSize());
}

// The three picture holders for each index lie below the window's 352-pixel height, with tops from
// 377 to 737, so they stay off screen while reporting Visible.
TEST_F(MainWindowTest, PictureHoldersLieBelowTheWindowThreeByIndex) {
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        Control* holders[] = {window->imgButtonNorm(i), window->imgButtonHigh(i),
                              window->imgButtonDown(i)};
        for (int h = 0; h < 3; ++h) {
            Control* c = holders[h];
            EXPECT_EQ(c->ClassName(), "Canvas");
            EXPECT_TRUE(c->Visible());
            EXPECT_TRUE(c->BoundEvents().empty());
            EXPECT_GE(c->Top(), 377);
            EXPECT_LE(c->Top(), 737);
            EXPECT_GE(c->Left(), 247);
            EXPECT_LE(c->Left(), 991);
            // Both sides of each holder must lie between 35 and 49 pixels.
            EXPECT_GE(std::min(c->Width(), c->Height()), 35);
            EXPECT_LE(std::max(c->Width(), c->Height()), 49);
            if (h > 0) {
                EXPECT_GT(c->Left(), holders[h - 1]->Left());  // normal, lit, pressed from left
                EXPECT_LE(std::abs(c->Top() - holders[h - 1]->Top()), 3);
            }
        }
    }
}

// The holders' backdrops must be the very pointers the skin functions return. For several indexes
// the lit face is the normal picture itself.
TEST_F(MainWindowTest, ButtonsShowTheirNormalPictureAndHoldersShareTheSkinsPictures) {
    using Fn = platform::PicturePtr (*)();
    struct Faces {
        int index;
        Fn normal, lit, pressed;
    };
    const Faces faces[] = {
        {0, ButtonRev, ButtonRevHigh, ButtonRevDown},
        {4, ButtonRep, ButtonRepHigh, ButtonRepDown},
        {5, ButtonSmMinus, ButtonSmMinus, ButtonSmMinusDown},
        {10, ButtonSmPluss, ButtonSmPluss, ButtonSmPlussDown},
        {11, ButtonSmClear, ButtonSmClearHigh, ButtonSmClearDown},
        {14, ButtonMenuMenu, ButtonMenuMenu, ButtonMenuMenuDown},
        {17, playlistREVUp, playlistREVUp, playlistREVDown},
        {21, playlistExportUp, playlistExportUp, playlistExportDown},
        {23, ButtonFrameMinus, ButtonFrameMinus, ButtonFrameMinusDown},
        {24, ButtonFramePlus, ButtonFramePlus, ButtonFramePlusDown},
    };
    for (const Faces& f : faces) {
        SCOPED_TRACE(f.index);
        EXPECT_NE(f.normal(), nullptr);
        EXPECT_EQ(window->imgButtonNorm(f.index)->Backdrop(), f.normal());
        EXPECT_EQ(window->imgButtonHigh(f.index)->Backdrop(), f.lit());
        EXPECT_EQ(window->imgButtonDown(f.index)->Backdrop(), f.pressed());
    }
    // These indexes have a lit picture of their own. For every other index imgButtonHigh shows the
    // same picture as imgButtonNorm, so lighting it looks the same.
    std::set<int> ownLitFace = {0, 1, 2, 3, 4, 11, 12, 13};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(window->imgButton(i)->Backdrop(), window->imgButtonNorm(i)->Backdrop()) << i;
        bool sameLit = window->imgButtonHigh(i)->Backdrop() == window->imgButtonNorm(i)->Backdrop();
        EXPECT_EQ(sameLit, !ownLitFace.count(i)) << i;
    }
    EXPECT_EQ(window->imgGreenLight->Backdrop(), LightsGreen());
    EXPECT_EQ(window->imgYellowLight->Backdrop(), LightsYellow());
    EXPECT_EQ(window->imgGreyLight->Backdrop(), LightsGrey());
    EXPECT_EQ(window->imgSliderRed->Backdrop(), SliderRed());
    // Both treble sliders share SliderGrey.
    EXPECT_EQ(window->imgSliderTreble->Backdrop(), SliderGrey());
    EXPECT_EQ(window->imgSliderTreble1->Backdrop(), SliderGrey());
    EXPECT_EQ(window->imgSliderBlue->Backdrop(), SliderBlue());
    for (int i = 0; i < 26; ++i) {
        // VU segments start with no picture.
        EXPECT_EQ(window->imgLeftVU(i)->Backdrop(), nullptr);
        EXPECT_EQ(window->imgRightVU(i)->Backdrop(), nullptr);
    }
}

TEST_F(MainWindowTest, LabelsCarryTheirDesignedTextsSizesAndColours) {
    struct LabelRow {
        platform::StaticText* label;
        const char* text;
        int size;
        TextAlign align;
    };
    const LabelRow rows[] = {
        {window->labTrackName, "Filename: <none loaded>", 14, TextAlign::Left},
        {window->labTrackInfo, "Sample Rate\rSample Size:", 10, TextAlign::Left},
        {window->labPosition, "00:00:00", 20, TextAlign::Right},
        {window->labTempo, "100%", 12, TextAlign::Center},
        {window->labSemi, "0", 12, TextAlign::Center},
        {window->labCents, "0", 12, TextAlign::Center},
        {window->labSelStart, "--:--:--", 12, TextAlign::Center},
        {window->labSelEnd, "--:--:--", 12, TextAlign::Center},
        {window->labInOut, "Untitled", 12, TextAlign::Left},
    };
    for (const LabelRow& r : rows) {
        SCOPED_TRACE(r.label->Name());
        EXPECT_EQ(r.label->Text(), r.text);
        EXPECT_EQ(r.label->TextSize(), r.size);
        EXPECT_EQ(r.label->Alignment(), r.align);
        // labInOut is the only label with black text, and the only one that is not transparent.
        bool inOut = r.label == window->labInOut;
        EXPECT_EQ(r.label->TextColor(), inOut ? 0x000000u : 0x008B9Du);
        EXPECT_EQ(r.label->Transparent(), !inOut);
        // The text fits its box at its size.
        QFont f;
        f.setPixelSize(r.size);
        // A multiline label needs two font heights. labTrackInfo, at size 10 with height 26, must
        // fit two line heights within 27 pixels.
        EXPECT_LE(QFontMetrics(f).height() * (r.label->Multiline() ? 2 : 1), r.label->Height() + 1);
    }
    EXPECT_TRUE(window->labTrackInfo->Multiline());
}

TEST_F(MainWindowTest, TheListEntryFieldButtonStripAndTimersHaveTheirSettings) {
    platform::ListBox& list = *window->lstPlaylist;
    // The list has 14 columns with only column 0 shown and no header. It starts empty with nothing
    // selected.
    EXPECT_EQ(list.ColumnCount(), 14);
    EXPECT_TRUE(list.ColumnVisible(0));
    for (int c = 1; c < 14; ++c) EXPECT_FALSE(list.ColumnVisible(c));
    EXPECT_TRUE(list.horizontalHeader()->isHidden());
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_TRUE(list.EnableDragReorder());
    EXPECT_EQ(list.TextSize(), 12);
    EXPECT_EQ(list.VisibleRowCount(), 17);

    platform::TextField& entry = *window->txtInput;
    EXPECT_EQ(entry.Text(), "");
    EXPECT_EQ(entry.Mask(), "");
    EXPECT_EQ(entry.LimitText(), 0);
    EXPECT_FALSE(entry.hasFrame());
    // The entry field's text and background colours are read through its palette.
    EXPECT_EQ(entry.palette().color(QPalette::Text), QColor(0x00, 0x8B, 0x9D));
    EXPECT_EQ(entry.palette().color(QPalette::Base), QColor(0x12, 0x19, 0x2B));
    EXPECT_EQ(entry.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    EXPECT_EQ(window->BevelButton1->Caption(), "Export");
    EXPECT_EQ(window->BevelButton1->focusPolicy(), Qt::NoFocus);

    // The waveform canvas settings are checked field by field. Both movie players start without a
    // movie.
    const WaveformCanvas& w = *window->WaveformCanvas1;
    EXPECT_EQ(w.PenColor, 0x008B9Du);
    EXPECT_EQ(w.WaveBackgroundColor, 0x101626u);
    EXPECT_EQ(w.PointerColor, 0x8E0000u);
    EXPECT_TRUE(w.Midline);
    EXPECT_EQ(w.MidlineColor, 0x008B9Du);
    EXPECT_EQ(w.BackdropColor, 0xE5E5E5u);
    EXPECT_FALSE(w.DrawTicks);
    EXPECT_EQ(w.textColor, 0xF1FFEDu);
    EXPECT_FALSE(w.Scrollable);
    EXPECT_TRUE(w.useWave);
    EXPECT_EQ(w.MarkerColour, 0x00F819u);
    EXPECT_EQ(window->MoviePlayer1->Movie(), nullptr);
    EXPECT_FALSE(window->MoviePlayerW->isPlaying);
    EXPECT_EQ(window->MoviePlayerW->Movie(), nullptr);

    // Each timer must start off with its listed period, have only Action bound, and be found by
    // name among the window's controls.
    const std::map<platform::Timer*, int> periods = {
        {window->Timer1, 50},     {window->Timer3, 5000},    {window->Timer4, 500},
        {window->tmrSlider, 500}, {window->waveTimer, 1000},
    };
    for (const auto& [timer, period] : periods) {
        EXPECT_EQ(timer->Mode(), platform::Timer::kOff) << timer->Name();
        EXPECT_EQ(timer->Period(), period) << timer->Name();
        EXPECT_EQ(timer->BoundEvents(), std::vector<std::string>{"Action"});
        EXPECT_EQ(window->FindControl(timer->Name()), timer);
    }
}

// Within the visible area only the two transparent labels overlap.
TEST_F(MainWindowTest, OnlyTrackInfoAndPositionOverlapOnScreen) {
    // A control counts as on screen if it has a widget, lies above y = 352 and is visible.
    std::vector<Control*> onScreen;
    for (Control* c : window->Controls())
        if (c->widget() && c->Top() < 352 && c->Visible()) onScreen.push_back(c);
    std::set<std::string> overlapping;
    // Each pair is checked once with a before b in Controls() order. The expected key
    // "labTrackInfo/labPosition" therefore depends on labTrackInfo coming first.
    for (std::size_t a = 0; a < onScreen.size(); ++a)
        for (std::size_t b = a + 1; b < onScreen.size(); ++b)
            if (onScreen[a]->widget()->geometry().intersects(onScreen[b]->widget()->geometry()))
                overlapping.insert(onScreen[a]->Name() + "/" + onScreen[b]->Name());
    EXPECT_EQ(overlapping, (std::set<std::string>{"labTrackInfo/labPosition"}));
}

}  // namespace
