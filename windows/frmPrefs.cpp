/*
 * Builds the preferences window from tables of control designs, each tagged with the tab it goes
 * on, and binds every control's events to handlers found by name in one table. Event_Open copies
 * the Trainer settings into the controls. Each handler then writes its setting back to Trainer at
 * once and keeps the dependent controls' enabled states in step. OK, or a close by the window
 * manager, saves the preferences through the main window and resets its buttons, and closingByOk_
 * makes that happen once per close. The cache button empties the waveform cache after asking.
 */
#include "windows/frmPrefs.h"

#include <QCloseEvent>

#include "engine/Trainer.h"
#include "engine/WaveformCache.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "windows/WindowDesign.h"

using namespace windowdesign;
using platform::TextAlign;

namespace {

using W = frmPrefsWindow;
// Holds the tab panel (to x 375, y 348) and the OK button (285 to 375, 360 to 387) with a margin
// on each side.
constexpr int kWidth = 388, kHeight = 401;

// makeLabel knows nothing of tabs, so each label's tab is kept beside its design.
struct TabLabel {
    W::Tab tab;
    LabelDesign design;
};
// Entries are created in this order, not in number order; the members are filled afterwards by
// name, so each of StaticText1 to StaticText15 must appear here exactly once. StaticText15's text
// is replaced when the window opens.
const TabLabel kLabels[] = {
    {W::Audio,
     {.name = "StaticText3",
      .place = {322, 103, 34, 16},
      .text = "High",
      .align = TextAlign::Right,
      .textSize = kSmallTextSize}},
    {W::Audio,
     {.name = "StaticText2",
      .place = {30, 103, 34, 16},
      .text = "Low",
      .textSize = kSmallTextSize}},
    {W::Audio, {.name = "StaticText1", .place = {30, 55, 173, 17}, .text = "Audio Quality:"}},
    {W::Audio,
     {.name = "StaticText6",
      .place = {278, 217, 78, 16},
      .text = "Fast",
      .align = TextAlign::Right,
      .textSize = kSmallTextSize}},
    {W::Audio,
     {.name = "StaticText5",
      .place = {30, 217, 86, 16},
      .text = "Slow",
      .textSize = kSmallTextSize}},
    {W::Audio, {.name = "StaticText4", .place = {30, 169, 330, 17}, .text = "VU Update Speed:"}},
    {W::File, {.name = "StaticText7", .place = {30, 55, 173, 17}, .text = "Save and Load:"}},
    {W::Adjustments,
     {.name = "StaticText9",
      .place = {30, 193, 34, 16},
      .text = "Low",
      .textSize = kSmallTextSize}},
    {W::Adjustments,
     {.name = "StaticText10", .place = {30, 145, 173, 17}, .text = "Delay Before Slider Shown:"}},
    {W::Adjustments,
     {.name = "StaticText8",
      .place = {322, 193, 34, 16},
      .text = "High",
      .align = TextAlign::Right,
      .textSize = kSmallTextSize}},
    {W::Adjustments,
     {.name = "StaticText11", .place = {30, 102, 100, 17}, .text = "Show slider on"}},
    {W::Waveform,
     {.name = "StaticText13",
      .place = {30, 191, 67, 16},
      .text = "30 seconds",
      .textSize = kSmallTextSize}},
    {W::Waveform,
     {.name = "StaticText14", .place = {30, 143, 249, 17}, .text = "Max Waveform Creation Time:"}},
    {W::Waveform,
     {.name = "StaticText12",
      .place = {291, 191, 65, 16},
      .text = "5 minutes",
      .align = TextAlign::Right,
      .textSize = kSmallTextSize}},
    {W::Waveform,
     {.name = "StaticText15",
      .place = {161, 191, 67, 16},
      .text = "Current: 0:30",
      .textSize = kSmallTextSize}},
};

// Range, starting value and step sizes of one slider; the starting values are replaced by the
// settings in Event_Open.
struct SliderDesign {
    W::Tab tab;
    const char* name;
    Place place;
    int minimum, maximum, value, lineStep, pageStep;
};
// Order must be Slider1 to Slider4, because CreateControls stores entry i into the i-th member
// with no lookup by name. Slider2 is inverted by its handler: 500 ("Fast") stores 50 and 50 stores
// 500. Slider4 is in milliseconds, 30000 to 300000, matching the "30 seconds" and "5 minutes"
// labels.
const SliderDesign kSliders[] = {
    {.tab = W::Audio,
     .name = "Slider1",
     .place = {30, 84, 330, 16},
     .minimum = 0,
     .maximum = 4,
     .value = 4,
     .lineStep = 1,
     .pageStep = 1},
    {.tab = W::Audio,
     .name = "Slider2",
     .place = {30, 198, 330, 16},
     .minimum = 50,
     .maximum = 500,
     .value = 500,
     .lineStep = 1,
     .pageStep = 10},
    {.tab = W::Adjustments,
     .name = "Slider3",
     .place = {30, 174, 330, 16},
     .minimum = 0,
     .maximum = 2000,
     .value = 500,
     .lineStep = 100,
     .pageStep = 100},
    {.tab = W::Waveform,
     .name = "Slider4",
     .place = {30, 172, 330, 16},
     .minimum = 30000,
     .maximum = 300000,
     .value = 60000,
     .lineStep = 1,
     .pageStep = 1},
};

// Both lists share this shape, and both start unchecked until Event_Open sets them.
struct ChoiceDesign {  // check boxes and radio buttons
    W::Tab tab;
    const char* name;
    Place place;
    const char* caption;
};
const ChoiceDesign kCheckBoxes[] = {
    {W::Audio, "CheckBox4", {26, 241, 330, 19}, "Activate VU meter"},
    {W::File, "CheckBox1", {30, 84, 330, 19}, "Include treble, bass and balance settings"},
    {W::File, "CheckBox2", {30, 109, 330, 19}, "Include volume setting"},
    {W::Adjustments, "CheckBox5", {30, 55, 330, 19}, "Use popup sliders for tempo and pitch"},
    {W::Adjustments, "CheckBox6", {30, 277, 330, 19}, "Use direct text entry for tempo and pitch"},
    {W::Waveform, "CheckBox3", {30, 55, 330, 19}, "Show audio waveforms"},
};
// The two creation methods; Event_Open always checks exactly one, the opposite of the other.
const ChoiceDesign kRadioButtons[] = {
    {W::Waveform,
     "RadioButton1",
     {30, 97, 330, 34},
     "Use new waveform creation (faster - less accurate)"},
    {W::Waveform,
     "RadioButton2",
     {30, 243, 330, 36},
     "Use legacy waveform creation (slower - more accurate)"},
};

struct SeparatorDesign {
    W::Tab tab;
    const char* name;
    Place place;
};
const SeparatorDesign kSeparators[] = {
    {W::Audio, "Separator1", {30, 145, 326, 1}},
    {W::Adjustments, "Separator2", {31, 246, 326, 1}},
    {W::Waveform, "Separator3", {30, 227, 326, 1}},
};

// The default button; Event_KeyDown also clicks it for Return and keypad Enter.
const ButtonDesign kOk = {
    .name = "PushButton1", .place = {285, 360, 90, 27}, .caption = "OK", .isDefault = true};
const ButtonDesign kClearCache = {
    .name = "BevelButton1", .place = {30, 304, 168, 28}, .caption = "Clear Waveform Cache"};
constexpr Place kTabPanel = {14, 8, 361, 340};
// The order must follow the Tab enum (0 to 3), since Append and SetValue pick a tab by the enum's
// value.
const char* const kTabs[] = {"Audio", "Adjustments", "File", "Waveform"};
constexpr Place kPopSlider = {129, 100, 130, 22};
// Row index plus one is the stored intSliderEnabled: 1 for mouse hover, 2 for right click, with 0
// meaning the popup sliders are off.
const char* const kPopSliderRows[] = {"mouse hover", "right click"};

// Keys are a control's name, an underscore and an event's name, matching the controls and events
// bound in CreateControls. Being a function-local static, the table is built once and then shared.
const platform::HandlerTable<W>& handlers() {
    using platform::Handler;
    static const platform::HandlerTable<W> table = {
        {"PushButton1_Action", Handler(&W::PushButton1_Action)},
        {"Slider1_ValueChanged", Handler(&W::Slider1_ValueChanged)},
        {"Slider2_ValueChanged", Handler(&W::Slider2_ValueChanged)},
        {"CheckBox4_Action", Handler(&W::CheckBox4_Action)},
        {"CheckBox1_Action", Handler(&W::CheckBox1_Action)},
        {"CheckBox2_Action", Handler(&W::CheckBox2_Action)},
        {"Slider3_ValueChanged", Handler(&W::Slider3_ValueChanged)},
        {"CheckBox5_Action", Handler(&W::CheckBox5_Action)},
        {"popSlider_Change", Handler(&W::popSlider_Change)},
        {"CheckBox6_Action", Handler(&W::CheckBox6_Action)},
        {"CheckBox3_Action", Handler(&W::CheckBox3_Action)},
        {"RadioButton1_Action", Handler(&W::RadioButton1_Action)},
        {"RadioButton2_Action", Handler(&W::RadioButton2_Action)},
        {"Slider4_ValueChanged", Handler(&W::Slider4_ValueChanged)},
        {"BevelButton1_Action", Handler(&W::BevelButton1_Action)},
    };
    return table;
}

// Flag settings are stored as 1 or 0 and read back with == 1 when the window opens.
int boolToInt(bool b) { return b ? 1 : 0; }

}  // namespace

// Integer division drops the milliseconds. "00" is prefixed so the last two characters are always
// two digits: 90500 gives minutes 1, seconds 30, "0030", and "Current: 1:30"; 5000 gives "005",
// then "05", and "Current: 0:05".
std::string currentTimeoutText(int milliseconds) {
    const int minutes = milliseconds / 60000;
    const int seconds = (milliseconds % 60000) / 1000;
    std::string s = "00" + std::to_string(seconds);
    return "Current: " + std::to_string(minutes) + ":" + s.substr(s.size() - 2);
}

frmPrefsWindow::frmPrefsWindow(frmMainWindow& main) : SecondaryWindow(main) {
    // Application-modal, so no other window of the program, the main one included, takes input
    // while preferences are open.
    setWindowModality(Qt::ApplicationModal);
}

void frmPrefsWindow::Layout() {
    SetTitle("Preferences");
    SetWidth(kWidth);
    SetHeight(kHeight);
    // No close box; a close by the window manager is handled in closeEvent.
    SetTitleBarButtons(/*close=*/false, /*minimize=*/false, /*maximize=*/false);
}

void frmPrefsWindow::CreateControls() {
    // Made first and never appended to a tab, so OK stays visible whichever tab is shown.
    PushButton1 = makePushButton(*this, kOk, handlers());
    TabPanel1 = adopt(*this, new platform::TabPanel(content(), "TabPanel1"), kTabPanel);
    for (const char* tab : kTabs) TabPanel1->AddTab(tab);
    // Every control except OK and the panel goes onto one tab's page through this.
    auto onTab = [this](W::Tab tab, platform::Control& control) {
        TabPanel1->Append(tab, control);
    };

    for (const TabLabel& l : kLabels) {
        platform::StaticText* label = makeLabel(*this, l.design, handlers());
        onTab(l.tab, *label);
    }
    platform::StaticText** labels[] = {&StaticText1,  &StaticText2,  &StaticText3,  &StaticText4,
                                       &StaticText5,  &StaticText6,  &StaticText7,  &StaticText8,
                                       &StaticText9,  &StaticText10, &StaticText11, &StaticText12,
                                       &StaticText13, &StaticText14, &StaticText15};
    // The label table loses each created pointer, so the members are found again by name; i + 1
    // gives the names StaticText1 to StaticText15.
    for (int i = 0; i < 15; ++i)
        *labels[i] = Find<platform::StaticText>("StaticText" + std::to_string(i + 1));

    platform::Slider** sliders[] = {&Slider1, &Slider2, &Slider3, &Slider4};
    for (int i = 0; i < 4; ++i) {
        const SliderDesign& d = kSliders[i];
        auto* slider = adopt(*this, new platform::Slider(content(), d.name), d.place);
        slider->SetRange(d.minimum, d.maximum);
        slider->SetValue(d.value);
        slider->SetLineStep(d.lineStep);
        slider->SetPageStep(d.pageStep);
        // Live scroll, so ValueChanged, and with it the setting, follows the thumb while it is
        // dragged.
        slider->SetLiveScroll(true);
        platform::BindEvents(*this, *slider, Events{"ValueChanged"}, handlers());
        onTab(d.tab, *slider);
        *sliders[i] = slider;
    }

    for (const ChoiceDesign& d : kCheckBoxes) {
        auto* box = adopt(*this, new platform::CheckBox(content(), d.name), d.place);
        box->SetCaption(d.caption);
        // Starts unchecked; the real value comes from Event_Open.
        box->SetValue(false);
        platform::BindEvents(*this, *box, Events{"Action"}, handlers());
        onTab(d.tab, *box);
    }
    // As with the labels, the members are found by name after creation.
    CheckBox1 = Find<platform::CheckBox>("CheckBox1");
    CheckBox2 = Find<platform::CheckBox>("CheckBox2");
    CheckBox3 = Find<platform::CheckBox>("CheckBox3");
    CheckBox4 = Find<platform::CheckBox>("CheckBox4");
    CheckBox5 = Find<platform::CheckBox>("CheckBox5");
    CheckBox6 = Find<platform::CheckBox>("CheckBox6");

    for (const ChoiceDesign& d : kRadioButtons) {
        auto* radio = adopt(*this, new platform::RadioButton(content(), d.name), d.place);
        radio->SetCaption(d.caption);
        radio->SetValue(false);
        platform::BindEvents(*this, *radio, Events{"Action"}, handlers());
        onTab(d.tab, *radio);
    }
    RadioButton1 = Find<platform::RadioButton>("RadioButton1");
    RadioButton2 = Find<platform::RadioButton>("RadioButton2");

    // Empty here; its rows are added in Event_Open.
    popSlider = adopt(*this, new platform::PopupMenu(content(), "popSlider"), kPopSlider);
    platform::BindEvents(*this, *popSlider, Events{"Change"}, handlers());
    // On the Adjustments tab, just right of the "Show slider on" label, which ends at x 130.
    onTab(W::Adjustments, *popSlider);

    for (const SeparatorDesign& d : kSeparators)
        onTab(d.tab, *adopt(*this, new platform::Separator(content(), d.name), d.place));
    Separator1 = Find<platform::Separator>("Separator1");
    Separator2 = Find<platform::Separator>("Separator2");
    Separator3 = Find<platform::Separator>("Separator3");

    BevelButton1 = makeBevelButton(*this, kClearCache, handlers());
    onTab(W::Waveform, *BevelButton1);
    // Audio is the tab shown first.
    TabPanel1->SetValue(W::Audio);
}

// Opens over the main window and fills the controls from the settings in
// force. The platform's setters run no handler, so no setting changes here;
// the enabled states are set explicitly to those the handlers keep.
void frmPrefsWindow::Event_Open() {
    centreOnMainWindow();
    Slider1->SetValue(Trainer::intQuality);
    // Inverts the stored value as Slider2_ValueChanged does: intVURes 100 shows as 450.
    Slider2->SetValue(550 - Trainer::intVURes);
    Slider3->SetValue(Trainer::intSliderPause);
    Slider4->SetValue(Trainer::intWaveTimeout);
    // Rows are added before the SetListIndex calls below, which need them.
    for (const char* row : kPopSliderRows) popSlider->AddRow(row);
    CheckBox1->SetValue(Trainer::intSaveEQ == 1);
    CheckBox2->SetValue(Trainer::intSaveVol == 1);
    CheckBox3->SetValue(Trainer::intUseWave == 1);
    CheckBox4->SetValue(Trainer::intShowVU == 1);
    // Stored value 2 picks row 1 and 1 picks row 0; 0 unchecks the box and picks row 0. Any other
    // nonzero value checks the box and leaves the selection as it is.
    if (Trainer::intSliderEnabled == 2) popSlider->SetListIndex(1);
    if (Trainer::intSliderEnabled == 1) popSlider->SetListIndex(0);
    if (Trainer::intSliderEnabled == 0) {
        CheckBox5->SetValue(false);
        popSlider->SetListIndex(0);
    } else {
        CheckBox5->SetValue(true);
    }
    // The delay slider and the popup are usable only while the popup-slider box is checked.
    setSliderControlsEnabled(CheckBox5->Value());
    CheckBox6->SetValue(Trainer::intDirectEntry == 1);
    RadioButton1->SetValue(Trainer::boolNewWave);
    RadioButton2->SetValue(!Trainer::boolNewWave);
    // Enables or disables the radio buttons and the time-out controls together.
    setWaveformControlsEnabled(CheckBox3->Value());
    // Must follow the line above, which enables the time-out controls whenever waveforms are on;
    // this disables them again for the legacy method.
    setTimeoutControlsEnabled(CheckBox3->Value() && Trainer::boolNewWave);
    StaticText15->SetText(currentTimeoutText(Trainer::intWaveTimeout));
}

// The popup and the delay slider follow the "Use popup sliders" box.
void frmPrefsWindow::setSliderControlsEnabled(bool enabled) {
    popSlider->SetEnabled(enabled);
    Slider3->SetEnabled(enabled);
}

// The creation method's radio buttons with the time-out controls.
void frmPrefsWindow::setWaveformControlsEnabled(bool enabled) {
    RadioButton1->SetEnabled(enabled);
    RadioButton2->SetEnabled(enabled);
    setTimeoutControlsEnabled(enabled);
}

// The time-out slider and its four labels: the range ends, the caption and the current value.
void frmPrefsWindow::setTimeoutControlsEnabled(bool enabled) {
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             Slider4, StaticText12, StaticText13, StaticText14, StaticText15})
        c->SetEnabled(enabled);
}

void frmPrefsWindow::Slider1_ValueChanged() { Trainer::intQuality = Slider1->Value(); }

// Slider 500 ("Fast") stores 50, and 50 ("Slow") stores 500.
void frmPrefsWindow::Slider2_ValueChanged() { Trainer::intVURes = 550 - Slider2->Value(); }

void frmPrefsWindow::Slider3_ValueChanged() {
    Trainer::intSliderPause = Slider3->Value();
    // The main window's tmrSlider takes the new pause as its period at once, with no reopening
    // needed.
    mainWindow().tmrSlider->SetPeriod(Trainer::intSliderPause);
}

void frmPrefsWindow::Slider4_ValueChanged() {
    Trainer::intWaveTimeout = Slider4->Value();
    // The "Current:" label follows the slider as it moves.
    StaticText15->SetText(currentTimeoutText(Trainer::intWaveTimeout));
}

void frmPrefsWindow::CheckBox4_Action() { Trainer::intShowVU = boolToInt(CheckBox4->Value()); }
void frmPrefsWindow::CheckBox1_Action() { Trainer::intSaveEQ = boolToInt(CheckBox1->Value()); }
void frmPrefsWindow::CheckBox2_Action() { Trainer::intSaveVol = boolToInt(CheckBox2->Value()); }
void frmPrefsWindow::CheckBox6_Action() { Trainer::intDirectEntry = boolToInt(CheckBox6->Value()); }

// Checking stores the popup's row plus one (1 or 2); unchecking stores 0, whatever row is
// selected.
void frmPrefsWindow::CheckBox5_Action() {
    if (CheckBox5->Value()) {
        setSliderControlsEnabled(true);
        Trainer::intSliderEnabled = popSlider->ListIndex() + 1;
    } else {
        Trainer::intSliderEnabled = 0;
        setSliderControlsEnabled(false);
    }
}

// Row 0 stores 1 and row 1 stores 2.
void frmPrefsWindow::popSlider_Change() { Trainer::intSliderEnabled = popSlider->ListIndex() + 1; }

void frmPrefsWindow::CheckBox3_Action() {
    Trainer::intUseWave = boolToInt(CheckBox3->Value());
    setWaveformControlsEnabled(CheckBox3->Value());
    // The main window's waveform canvas takes the new choice at once.
    mainWindow().WaveformCanvas1->useWave = CheckBox3->Value();
}

void frmPrefsWindow::RadioButton1_Action() {
    // Only the button being selected acts, so an Action from the button turning off changes
    // nothing.
    if (!RadioButton1->Value()) return;
    Trainer::boolNewWave = true;
    setTimeoutControlsEnabled(true);
}

void frmPrefsWindow::RadioButton2_Action() {
    if (!RadioButton2->Value()) return;
    Trainer::boolNewWave = false;
    setTimeoutControlsEnabled(false);
}

// Clear Waveform Cache: asks, then deletes the files of the cache folder,
// and only of it: a cache folder that is a link is left alone, subfolders stay,
// links inside go without being followed.
void frmPrefsWindow::BevelButton1_Action() {
    platform::FolderItem cache = wave::cacheFolder();  // made when missing
    // A cache folder that is not a real folder is reported, and nothing is deleted.
    if (!wave::realCacheFolder()) {
        platform::MsgBox("The waveform cache was not cleared, because this is not a folder:\n\n" +
                         cache.AbsolutePath());
        return;
    }
    const std::string question = "This will remove all files in the folder:\n\n" +
                                 cache.AbsolutePath() + "\n\nDo you wish to continue?";
    // Any answer but Yes cancels.
    if (platform::MsgBoxQuestion(question, platform::kYesNoQuestion, "") != platform::kAnswerYes)
        return;
    wave::emptyWaveformCache();
}

void frmPrefsWindow::PushButton1_Action() {
    mainWindow().savePrefs();
    // Set before Close so that closeEvent does not save a second time.
    closingByOk_ = true;
    Close();
    // The buttons are reset only after the window has closed, the same order closeEvent keeps.
    mainWindow().resetButtons();
}

bool frmPrefsWindow::Event_KeyDown(const std::string& key) {
    if (key == "\r" || key == "\x03") {  // Return or keypad Enter: the default button
        PushButton1->click();
        // The key is consumed, so nothing else handles it.
        return true;
    }
    return false;
}

// The window has no close box; a close by the window manager is OK.
void frmPrefsWindow::closeEvent(QCloseEvent* e) {
    // The flag is set first, so a further close event can neither save again nor reset the buttons
    // again.
    if (!closingByOk_) {
        closingByOk_ = true;
        mainWindow().savePrefs();
        SecondaryWindow::closeEvent(e);
        mainWindow().resetButtons();
        return;
    }
    SecondaryWindow::closeEvent(e);
}

// Reuses the open preferences window, or makes one over the main window.
frmPrefsWindow* frmPrefs() { return openSecondaryWindow<frmPrefsWindow>(*frmMain()); }
