// The main window's creation steps: the window's own design, then every
// control from the design tables, each created, added under its design name,
// given its text settings or picture, its place and settings, and its events.

#include "mainwindow/SkinPictures.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainDesign.h"
#include "mainwindow/frmMainHandlers.h"
#include "playlist/playlist.h"

using namespace frmMainDesign;

namespace {

// Adds the control to the window, places it and sets its visibility. It returns the same pointer,
// so a caller can store the typed control in one expression.
template <class T>
T* adopt(frmMainWindow& window, T* control, const Place& p, bool visible = true) {
    window.AddControl(*control);
    control->SetPlace(p.left, p.top, p.width, p.height);
    control->SetVisible(visible);
    return control;
}

// Every binding goes through the one name table from frmMainHandlers.
void bindEvents(frmMainWindow& window, platform::Control& control, const Events& events) {
    platform::BindEvents(window, control, events, frmMainHandlers());
}

}  // namespace

// All control fields start null. Only CreateControls fills them.
frmMainWindow::frmMainWindow() = default;

// Sets the window's own design: the skin backdrop, a 1000 by 352 size, the title, and close and
// minimize buttons without maximize.
void frmMainWindow::Layout() {
    SetBackdrop(background());
    SetWidth(kWidth);
    SetHeight(kHeight);
    SetTitle(kTitle);
    SetTitleBarButtons(/*close=*/true, /*minimize=*/true, /*maximize=*/false);
    SetVisible(true);
}

// The final setSongPlayer call needs both MoviePlayer1 and WaveformCanvas1, so it must come after
// createPlayers and createWaveformStrip.
void frmMainWindow::CreateControls() {
    createSkinButtons();
    createPlayers();
    createWaveformStrip();
    createMeters();
    createKnobs();
    createLabels();
    createPlaylist();
    createTimers();
    createEntryField();
    createExportButton();
    // Clicks and drags on the strip move the song player.
    WaveformCanvas1->setSongPlayer(MoviePlayer1);
}

// For each of the 26 buttons, this makes three hidden-area holders (normal, lit, pressed) placed
// by HolderPlace, then the visible button, which starts with its normal picture. holders,
// holderNames and pictures share the index h.
void frmMainWindow::createSkinButtons() {
    ControlArray26<Canvas>* holders[] = {&imgButtonNorm, &imgButtonHigh, &imgButtonDown};
    const char* holderNames[] = {"imgButtonNorm", "imgButtonHigh", "imgButtonDown"};
    for (int i = 0; i < SkinButtonIndex::Count; ++i) {
        const SkinButton& design = kSkinButtons[i];
        PictureFunction pictures[] = {design.normal, design.lit, design.pressed};
        for (int h = 0; h < 3; ++h) {
            // Each holder carries the button index i. No events are bound to holders.
            auto* holder = new Canvas(content(), holderNames[h], i);
            holder->SetBackdrop(pictures[h]());
            holders[h]->set(i, adopt(*this, holder, HolderPlace(i, h)));
        }
        // All 26 buttons share the name "imgButton" and differ only by index. The indexed handlers
        // receive that index.
        auto* button = new Canvas(content(), "imgButton", i);
        button->SetBackdrop(design.normal());
        button->SetAcceptFocus(/*acceptFocus=*/true, /*acceptTabs=*/true);
        imgButton.set(i, adopt(*this, button, design.place));
        bindEvents(*this, *button, kSkinButtonEvents);
    }
}

// Both players are hidden. Only MoviePlayer1 binds an event (Stop).
void frmMainWindow::createPlayers() {
    const Place& p1 = kMoviePlayer1;
    MoviePlayer1 = adopt(*this, new MoviePlayer(content(), "MoviePlayer1"), p1, false);
    bindEvents(*this, *MoviePlayer1, kMoviePlayer1Events);
    MoviePlayerW =
        adopt(*this, new WaveformPlayerControl(content(), "MoviePlayerW"), kMoviePlayerW, false);
    // The waveform player starts marked as not playing.
    MoviePlayerW->isPlaying = false;
}

// Design values are set before events are bound and before the control's own opening runs.
void frmMainWindow::createWaveformStrip() {
    const WaveformStrip& d = kWaveformStrip;
    WaveformCanvas1 = adopt(*this, new WaveformCanvas(content(), "WaveformCanvas1"), d.place);
    WaveformCanvas& w = *WaveformCanvas1;
    w.PenColor = d.PenColor;
    w.WaveBackgroundColor = d.WaveBackgroundColor;
    w.PointerColor = d.PointerColor;
    w.Midline = d.Midline;
    w.MidlineColor = d.MidlineColor;
    w.BackdropColor = d.BackdropColor;
    w.DrawTicks = d.DrawTicks;
    w.TextSize = d.TextSize;
    w.TextFont = d.TextFont;
    w.textColor = d.textColor;
    w.Scrollable = d.Scrollable;
    w.useWave = d.useWave;
    w.MarkerColour = d.MarkerColour;
    bindEvents(*this, w, d.events);
    // The control's own opening (its margins), before the window's.
    w.Event_Open();
}

// Light 0 sits at top 318, light 1 at 307, and each further light 11 pixels higher. With 8-pixel
// lights this leaves 3-pixel gaps. The meters get no picture or events here.
void frmMainWindow::createMeters() {
    for (int i = 0; i < kVULightCount; ++i) {
        Place left{kLeftVULeft, VULightTop(i), kVULightWidth, kVULightHeight};
        Place right{kRightVULeft, VULightTop(i), kVULightWidth, kVULightHeight};
        imgLeftVU.set(i, adopt(*this, new Canvas(content(), "imgLeftVU", i), left));
        imgRightVU.set(i, adopt(*this, new Canvas(content(), "imgRightVU", i), right));
    }
    // The order must match kLightHolders.
    Canvas** holders[] = {&imgGreenLight, &imgYellowLight, &imgGreyLight};
    for (std::size_t k = 0; k < kLightHolders.size(); ++k) {
        const PictureCanvas& d = kLightHolders[k];
        auto* holder = new Canvas(content(), d.name);
        holder->SetBackdrop(d.picture());
        *holders[k] = adopt(*this, holder, d.place);
    }
}

// Each knob shows its picture and binds MouseDown, MouseDrag and MouseUp.
void frmMainWindow::createKnobs() {
    Canvas** knobs[] = {&imgSliderRed, &imgSliderTreble, &imgSliderTreble1, &imgSliderBlue};
    for (std::size_t k = 0; k < kKnobs.size(); ++k) {
        const PictureCanvas& d = kKnobs[k];
        auto* knob = new Canvas(content(), d.name);
        knob->SetBackdrop(d.picture());
        *knobs[k] = adopt(*this, knob, d.place);
        bindEvents(*this, *knob, kKnobEvents);
    }
}

// A new label needs an entry here and in kLabels at the same position. The table's size is fixed
// at 9.
void frmMainWindow::createLabels() {
    StaticText** labels[] = {&labTrackName, &labTrackInfo, &labPosition, &labTempo, &labSemi,
                             &labCents,     &labSelStart,  &labSelEnd,   &labInOut};
    for (std::size_t k = 0; k < kLabels.size(); ++k) {
        const Label& d = kLabels[k];
        auto* label = new StaticText(content(), d.name);
        label->SetTextSize(d.textSize);
        label->SetText(d.text);
        label->SetAlignment(d.align);
        label->SetTransparent(d.transparent);
        label->SetTextColor(d.textColor);
        label->SetMultiline(d.multiline);
        *labels[k] = adopt(*this, label, d.place, d.visible);
        // Labels whose design lists no events pass an empty list.
        bindEvents(*this, *label, d.events);
    }
}

// The column count is fixed when the list is made. The list is handed to the playlist code only
// after it is placed and bound.
void frmMainWindow::createPlaylist() {
    const List& d = kPlaylist;
    lstPlaylist = new platform::ListBox(content(), "lstPlaylist", d.columns);
    lstPlaylist->SetTextSize(d.textSize);
    lstPlaylist->SetColumnWidths(d.columnWidths);
    lstPlaylist->SetRowsShown(d.rowsShown);
    lstPlaylist->SetEnableDragReorder(d.dragReorder);
    lstPlaylist->SetScrollBarColors(d.scrollTrack, d.scrollHandle);
    adopt(*this, lstPlaylist, d.place);
    bindEvents(*this, *lstPlaylist, d.events);
    playlist::UseList(lstPlaylist);
}

// Timers have no place, so they skip adopt. They take the window itself as parent and are added
// directly. Each is left off, and its handlers or other code must start it.
void frmMainWindow::createTimers() {
    Timer** timers[] = {&Timer1, &Timer3, &Timer4, &tmrSlider, &waveTimer};
    for (std::size_t k = 0; k < kTimers.size(); ++k) {
        auto* timer = new Timer(this, kTimers[k].name);
        AddControl(*timer);
        timer->SetPeriod(kTimers[k].period);
        timer->SetMode(Timer::kOff);
        *timers[k] = timer;
        bindEvents(*this, *timer, kTimerEvents);
    }
}

// The field is borderless, centred, empty, unmasked and hidden at creation.
void frmMainWindow::createEntryField() {
    const EntryField& d = kEntryField;
    txtInput = new platform::TextField(content(), "txtInput");
    txtInput->SetTextSize(d.textSize);
    txtInput->SetBorder(false);
    txtInput->SetTextColor(d.textColor);
    txtInput->SetBackColor(d.backColor);
    txtInput->SetAlignment(platform::TextAlign::Center);
    txtInput->SetText("");
    txtInput->SetMask("");
    txtInput->SetLimitText(0);
    adopt(*this, txtInput, d.place, false);
    bindEvents(*this, *txtInput, d.events);
}

// The caption and text colour come from kExportButton. The button's Action goes to
// BevelButton1_Action.
void frmMainWindow::createExportButton() {
    const ExportButton& d = kExportButton;
    BevelButton1 = new platform::BevelButton(content(), "BevelButton1");
    BevelButton1->SetCaption(d.caption);
    BevelButton1->SetTextColor(d.textColor);
    adopt(*this, BevelButton1, d.place);
    bindEvents(*this, *BevelButton1, d.events);
}

namespace {
// This is the single main window. It is null until the first frmMain call and is never reset here.
frmMainWindow* theMainWindow = nullptr;
}

// The pointer is stored before Construct runs. A frmMain call made during construction therefore
// returns the half-built window rather than building a second one. Nothing is locked here.
frmMainWindow* frmMain() {
    if (!theMainWindow) {
        theMainWindow = new frmMainWindow;
        theMainWindow->Construct();
    }
    return theMainWindow;
}

// This is already true while Construct is still running.
bool frmMainBuilt() { return theMainWindow != nullptr; }
