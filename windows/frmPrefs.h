#pragma once
// The preferences window: eleven program-wide settings on four tabs, each
// written the moment the user changes its control, and the command that
// empties the waveform cache. OK (or a close by the window manager) writes
// the preferences file and closes the window. Opening it only shows the
// settings in force: filling the controls runs none of their handlers.
// Application-modal over the main window. GUI thread.

#include "platform/gui/BevelButton.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Separator.h"
#include "platform/gui/Slider.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"
#include "windows/SecondaryWindow.h"

class frmPrefsWindow : public SecondaryWindow {
  public:
    explicit frmPrefsWindow(frmMainWindow& main);

    // The tabs of TabPanel1.
    enum Tab { Audio = 0, Adjustments = 1, File = 2, Waveform = 3 };

    platform::PushButton* PushButton1 = nullptr;
    platform::TabPanel* TabPanel1 = nullptr;
    platform::StaticText *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr,
                         *StaticText4 = nullptr, *StaticText5 = nullptr, *StaticText6 = nullptr,
                         *StaticText7 = nullptr, *StaticText8 = nullptr, *StaticText9 = nullptr,
                         *StaticText10 = nullptr, *StaticText11 = nullptr, *StaticText12 = nullptr,
                         *StaticText13 = nullptr, *StaticText14 = nullptr, *StaticText15 = nullptr;
    platform::Slider *Slider1 = nullptr, *Slider2 = nullptr, *Slider3 = nullptr, *Slider4 = nullptr;
    platform::CheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr,
                       *CheckBox4 = nullptr, *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    platform::RadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    platform::PopupMenu* popSlider = nullptr;
    platform::Separator *Separator1 = nullptr, *Separator2 = nullptr, *Separator3 = nullptr;
    platform::BevelButton* BevelButton1 = nullptr;

    void Layout() override;
    void CreateControls() override;
    void PushButton1_Action();
    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void CheckBox4_Action();
    void CheckBox1_Action();
    void CheckBox2_Action();
    void Slider3_ValueChanged();
    void CheckBox5_Action();
    void popSlider_Change();
    void CheckBox6_Action();
    void CheckBox3_Action();
    void RadioButton1_Action();
    void RadioButton2_Action();
    void Slider4_ValueChanged();
    void BevelButton1_Action();
    void Event_Open() override;
    bool Event_KeyDown(const std::string& key) override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void setSliderControlsEnabled(bool enabled);
    void setWaveformControlsEnabled(bool enabled);
    void setTimeoutControlsEnabled(bool enabled);

    bool closingByOk_ = false;
};

// "Current: " and the time-out in minutes and two-digit seconds: 61000 gives
// "Current: 1:01".
std::string currentTimeoutText(int milliseconds);

// The open preferences window, or a new one.
frmPrefsWindow* frmPrefs();
