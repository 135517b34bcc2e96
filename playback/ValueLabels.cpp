// The tempo, semitone and cent labels: the popup slider's hover delay and
// right click, and the in-place entry laid over a clicked label.

#include <string>
#include <string_view>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/MouseEvents.h"
#include "playback/ValueEntry.h"
#include "windows/frmSlider.h"

namespace {

// The three labels differ only in these.
struct ValueLabel {
    platform::StaticText* frmMainWindow::*label;
    std::string_view sliderType;  // Trainer::strSliderType of its popup slider
    std::string_view entryType;   // Trainer::strInputType of its entry
    int entryTopOffset;           // the entry lies this much below the label's top
};

constexpr ValueLabel kTempo{.label = &frmMainWindow::labTempo,
                            .sliderType = "speed",
                            .entryType = "speed",
                            .entryTopOffset = 2};
constexpr ValueLabel kSemi{.label = &frmMainWindow::labSemi,
                           .sliderType = "semi",
                           .entryType = "semi",
                           .entryTopOffset = 2};
constexpr ValueLabel kCents{.label = &frmMainWindow::labCents,
                            .sliderType = "cent",
                            .entryType = "cents",
                            .entryTopOffset = 3};

constexpr int kSliderOpenMs = 5000;

bool songLoaded(frmMainWindow& w) { return w.MoviePlayer1->Movie() != nullptr; }

bool isSliderType(const std::string& type) {
    return type == kTempo.sliderType || type == kSemi.sliderType || type == kCents.sliderType;
}

void closeSliderWindow() {
    if (frmSliderWindow* slider = openPopupSliderIfAny()) slider->Close();
}

// Opens the popup slider, or moves an open one, for Trainer::strSliderType.
void openSlider(frmMainWindow& w) {
    frmSliderWindow* slider = openPopupSlider(w);
    slider->SetTop(Trainer::intSliderTop);
    slider->SetLeft(Trainer::intSliderLeft);
    slider->Timer1->SetPeriod(kSliderOpenMs);
    slider->setSlider();
    slider->Show();
}

// Where the popup slider opens for this label: against its right edge,
// ending level with its bottom edge (the window's Left and Top are its
// content area's, below the menu bar); and which value it edits.
void aimSlider(frmMainWindow& w, const ValueLabel& v) {
    platform::StaticText& label = *(w.*v.label);
    Trainer::intSliderTop =
        label.Top() + label.Height() + w.Top() - frmSliderWindow::kHeight + Trainer::topOffset;
    Trainer::intSliderLeft = label.Left() + label.Width() + w.Left() + Trainer::leftOffset;
    Trainer::strSliderType = std::string(v.sliderType);
}

void labelEnter(frmMainWindow& w, const ValueLabel& v) {
    // A slider that edits another value goes; one for this label stays.
    if (Trainer::strSliderType != v.sliderType) closeSliderWindow();
    aimSlider(w, v);
    w.tmrSlider->SetMode(platform::Timer::kMultiple);
}

void labelMove(frmMainWindow& w, const ValueLabel& v) {
    if (w.tmrSlider->Mode() != platform::Timer::kOff) return;
    // The slider may have closed itself since the pointer came in, and taken
    // its parameter with it: the next delay opens it for this label again.
    aimSlider(w, v);
    w.tmrSlider->SetMode(platform::Timer::kMultiple);
}

void labelExit(frmMainWindow& w) { w.tmrSlider->SetMode(platform::Timer::kOff); }

bool labelDown() {
    if (platform::IsContextualClick()) Trainer::boolRightClick = true;
    return true;
}

void labelUp(frmMainWindow& w, const ValueLabel& v) {
    if (Trainer::boolRightClick) {
        Trainer::boolRightClick = false;
        if (Trainer::intSliderEnabled != SliderMode::RightClick) return;
        w.sortInput();
        Trainer::strSliderType = std::string(v.sliderType);
        openSlider(w);
        return;
    }
    if (Trainer::intDirectEntry == 0 || !songLoaded(w)) return;
    // An open entry is committed first, so that the label shows what was
    // typed before it is read for the new entry.
    w.sortInput();
    platform::StaticText& label = *(w.*v.label);
    w.showInput(label.Top() + v.entryTopOffset, label.Left(), label.Height() - 3, label.Width() - 2,
                std::string(v.entryType), label.Text());
}

// Hides the entry field; the keyboard goes back to the window when the field
// had it.
void hideEntry(frmMainWindow& w) {
    bool hadFocus = w.focusWidget() == w.txtInput;
    Trainer::strInputType.clear();
    w.txtInput->SetText("");
    w.txtInput->SetVisible(false);
    if (hadFocus) w.SetFocus();
}

}  // namespace

void frmMainWindow::labTempo_MouseEnter() { labelEnter(*this, kTempo); }
void frmMainWindow::labTempo_MouseExit() { labelExit(*this); }
void frmMainWindow::labTempo_MouseMove(int, int) { labelMove(*this, kTempo); }
bool frmMainWindow::labTempo_MouseDown(int, int) { return labelDown(); }
void frmMainWindow::labTempo_MouseUp(int, int) { labelUp(*this, kTempo); }

void frmMainWindow::labSemi_MouseEnter() { labelEnter(*this, kSemi); }
void frmMainWindow::labSemi_MouseExit() { labelExit(*this); }
void frmMainWindow::labSemi_MouseMove(int, int) { labelMove(*this, kSemi); }
bool frmMainWindow::labSemi_MouseDown(int, int) { return labelDown(); }
void frmMainWindow::labSemi_MouseUp(int, int) { labelUp(*this, kSemi); }

void frmMainWindow::labCents_MouseEnter() { labelEnter(*this, kCents); }
void frmMainWindow::labCents_MouseExit() { labelExit(*this); }
void frmMainWindow::labCents_MouseMove(int, int) { labelMove(*this, kCents); }
bool frmMainWindow::labCents_MouseDown(int, int) { return labelDown(); }
void frmMainWindow::labCents_MouseUp(int, int) { labelUp(*this, kCents); }

// The hover delay ran out: in hover mode, with a song and no entry open, the
// slider opens for the label under the pointer. The timer fires once a start.
void frmMainWindow::tmrSlider_Action() {
    if (Trainer::intSliderEnabled == SliderMode::Hover && Trainer::strInputType.empty() &&
        songLoaded(*this) && isSliderType(Trainer::strSliderType))
        openSlider(*this);
    tmrSlider->SetMode(platform::Timer::kOff);
}

bool frmMainWindow::txtInput_KeyDown(const std::string& key) {
    if (key == "\x1b") {  // Esc: nothing changes
        cancelInput();
        return true;
    }
    if (key == "\r" || key == "\x03") {  // Return, or Enter on the keypad
        sortInput();
        return true;
    }
    // A typed character the field would not hold is dropped here.
    const entry::Kind* kind = entry::kindOf(Trainer::strInputType);
    if (kind && key.size() == 1 && key[0] >= ' ' && key[0] != 127) {
        std::string typed = txtInput->Text();
        typed.replace(std::size_t(txtInput->SelStart()), std::size_t(txtInput->SelLength()), key);
        if (!entry::admits(*kind, typed)) return true;
    }
    return false;
}

void frmMainWindow::showInput(int top, int left, int height, int width,
                              const std::string& inputType, const std::string& text) {
    const entry::Kind* kind = entry::kindOf(inputType);
    if (Trainer::intDirectEntry == 0 || !songLoaded(*this) || !kind) return;
    if (!Trainer::strInputType.empty()) sortInput();
    txtInput->SetPlace(left, top, width, height);
    txtInput->SetText("");
    txtInput->SetVisible(true);
    Trainer::strInputType = inputType;
    txtInput->SetMask(std::string(kind->mask));
    txtInput->SetLimitText(kind->limit);
    txtInput->SetText(entry::prefill(*kind, text));
    closeSlider();
    txtInput->SetFocus();
    txtInput->SetSelStart(0);
    txtInput->SetSelLength(int(txtInput->Text().size()));
}

// Applies the typed value, then hides the field; with no entry open it only
// hides the field.
void frmMainWindow::sortInput() {
    const entry::Kind* kind = entry::kindOf(Trainer::strInputType);
    std::string typed = txtInput->Text();
    hideEntry(*this);
    if (!kind) return;
    std::int32_t value = entry::committedValue(*kind, typed);
    if (kind->type == "speed")
        setSpeed(value);
    else if (kind->type == "semi")
        setSemi(value);
    else
        setCent(value);
}

void frmMainWindow::cancelInput() { hideEntry(*this); }

void frmMainWindow::closeSlider() {
    tmrSlider->SetMode(platform::Timer::kOff);
    closeSliderWindow();
}
