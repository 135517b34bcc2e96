/*
 * Lists every file of the skin without painting anything yet. Each entry holds a name, a size, and
 * a function that paints the picture on demand. AllPictures appends transport, small round,
 * rectangular and nudge buttons, then lights and knobs, then backdrops, masks and help, in that
 * order. Button files are the family name plus "High" for lit and "Down" for pressed, giving the
 * names kButtons refers to.
 */
#include "SkinPictures.h"

#include <array>

#include "Backdrop.h"
#include "Buttons.h"
#include "HelpPicture.h"
#include "Knobs.h"
#include "Layout.h"
#include "Lights.h"
#include "Palette.h"

namespace skin {
namespace {

// These match the button rectangles in kButtons: transport 48 x 49, small round 31 x 33, wide 49 x
// 31, nudge 19 x 9.
constexpr QSize kTransportSize{48, 49};
constexpr QSize kSmallSize{31, 33};
constexpr QSize kWideSize{49, 31};
constexpr QSize kNudgeSize{19, 9};

struct RoundFamily {
    const char* name;
    Symbol symbol;
    // When false, no "High" file is made, and the layout names the normal face for the lit state.
    bool hasLit;  // a "High" picture of its own
};

// Round buttons: normal, lit ("High") and pressed ("Down") faces.
constexpr std::array<RoundFamily, 5> kTransport = {{
    {"ButtonRev", Symbol::Reverse, true},
    {"ButtonPause", Symbol::Pause, true},
    {"ButtonPlay", Symbol::Play, true},
    {"ButtonMarks", Symbol::Marks, true},
    {"ButtonRep", Symbol::Repeat, true},
}};

constexpr std::array<RoundFamily, 5> kSmall = {{
    {"ButtonSmMinus", Symbol::Minus, false},
    {"ButtonSmPluss", Symbol::Plus, false},
    {"ButtonSmClear", Symbol::Clear, true},
    {"ButtonSmOut", Symbol::MarkOut, true},
    {"ButtonSmIn", Symbol::MarkIn, true},
}};

struct RectFamily {
    const char* name;
    // Empty for the menu buttons and "Up" for the playlist ones, so one gives ButtonMenuLoad.png
    // and another playlistAddUp.png.
    const char* normalSuffix;
    QSize size;
    // Text entries carry Symbol::Play only to fill the field, since a set text is drawn instead.
    Glyph glyph;
};

// Rectangular buttons: a normal face (also shown lit) and a pressed face.
constexpr std::array<RectFamily, 8> kRect = {{
    {"ButtonMenuMenu", "", kWideSize, {Symbol::Play, "MENU"}},
    {"ButtonMenuLoad", "", kWideSize, {Symbol::Play, "LOAD"}},
    {"ButtonMenuSave", "", kWideSize, {Symbol::Play, "SAVE"}},
    {"playlistREV", "Up", kSmallSize, {Symbol::Previous, nullptr}},
    {"playlistFWD", "Up", kSmallSize, {Symbol::Next, nullptr}},
    {"playlistAdd", "Up", kWideSize, {Symbol::Play, "ADD"}},
    {"playlistDel", "Up", kWideSize, {Symbol::Play, "DEL"}},
    {"playlistExport", "Up", kWideSize, {Symbol::Play, "EXPORT"}},
}};

QString png(const QString& name) { return name + QStringLiteral(".png"); }

void addRound(std::vector<SkinPicture>& out, const RoundFamily& f, QSize size) {
    QString base = QString::fromLatin1(f.name);
    // The lambdas copy the family and size, so they stay valid after AllPictures' loops end.
    out.push_back(
        {png(base), size, [=] { return RoundButton(size, f.symbol, ButtonState::Normal); }});
    if (f.hasLit)
        out.push_back({png(base + "High"), size,
                       [=] { return RoundButton(size, f.symbol, ButtonState::Lit); }});
    out.push_back({png(base + "Down"), size,
                   [=] { return RoundButton(size, f.symbol, ButtonState::Pressed); }});
}

void addRect(std::vector<SkinPicture>& out, const RectFamily& f) {
    QString base = QString::fromLatin1(f.name);
    // Rectangular buttons get no lit file; the layout shows the normal face when lit.
    out.push_back({png(base + f.normalSuffix), f.size,
                   [=] { return RectButton(f.size, f.glyph, ButtonState::Normal); }});
    out.push_back({png(base + "Down"), f.size,
                   [=] { return RectButton(f.size, f.glyph, ButtonState::Pressed); }});
}

void addNudges(std::vector<SkinPicture>& out) {
    for (bool plus : {true, false}) {
        QString base =
            plus ? QStringLiteral("ButtonFramePlus") : QStringLiteral("ButtonFrameMinus");
        // Four files in all: plus and minus, each with a normal face and a "Down" face.
        out.push_back({png(base), kNudgeSize,
                       [=] { return NudgeButton(kNudgeSize, plus, ButtonState::Normal); }});
        out.push_back({png(base + "Down"), kNudgeSize,
                       [=] { return NudgeButton(kNudgeSize, plus, ButtonState::Pressed); }});
    }
}

void addLightsAndKnobs(std::vector<SkinPicture>& out) {
    out.push_back(
        {png("LightsGreen"), kLightSize, [] { return Light(kLightSize, kLightGreen, true); }});
    out.push_back(
        {png("LightsYellow"), kLightSize, [] { return Light(kLightSize, kLightYellow, true); }});
    out.push_back(
        {png("LightsGrey"), kLightSize, [] { return Light(kLightSize, kLightOff, false); }});
    // tall and wide match the knob rectangles in Layout, and popup matches kSliderKnob's 15 x 37.
    const QSize tall{27, 67}, wide{54, 22}, popup{15, 37};
    out.push_back({png("SliderRed"), tall, [=] { return FaderCap(tall, kKnobRed, true); }});
    out.push_back({png("SliderGrey"), tall, [=] { return FaderCap(tall, kKnobWhite, true); }});
    out.push_back({png("SliderBlue"), wide, [=] { return FaderCap(wide, kKnobBlue, false); }});
    out.push_back({png("SliderGreen"), popup, [=] { return FaderCap(popup, kKnobGreen, true); }});
}

void addBackgroundsAndMasks(std::vector<SkinPicture>& out) {
    const QSize window{kWindowWidth, kWindowHeight};
    out.push_back(
        {png("background"), window, [] { return Backdrop(Light(kLightSize, kLightOff, false)); }});
    out.push_back(
        {png("sliderbackground"), kSliderWindow, [] { return SliderBackground(kSliderWindow); }});
    out.push_back({png("ButtonMask"), kTransportSize, [] { return RoundMask(kTransportSize); }});
    out.push_back({png("ButtonSmMask"), kSmallSize, [] { return RoundMask(kSmallSize); }});
    const QSize help{400, 189};
    // The help card is the only entry saved under a .jpg name.
    out.push_back({QStringLiteral("helppic.jpg"), help, [=] { return HelpPicture(help); }});
}

}  // namespace

std::vector<SkinPicture> AllPictures() {
    std::vector<SkinPicture> out;
    for (const auto& f : kTransport) addRound(out, f, kTransportSize);
    for (const auto& f : kSmall) addRound(out, f, kSmallSize);
    for (const auto& f : kRect) addRect(out, f);
    addNudges(out);
    addLightsAndKnobs(out);
    addBackgroundsAndMasks(out);
    return out;
}

}  // namespace skin
