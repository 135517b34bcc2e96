#pragma once
// The secondary windows, each a single instance reached through an accessor
// named like its class. Not written yet: showing one does nothing.

class SecondaryWindow {
  public:
    virtual ~SecondaryWindow() = default;
    virtual void Show() {}
};

class frmAboutWindow : public SecondaryWindow {};
class frmPrefsWindow : public SecondaryWindow {};
class frmHelpWindow : public SecondaryWindow {};

frmAboutWindow* frmAbout();
frmPrefsWindow* frmPrefs();
frmHelpWindow* frmHelp();
