#pragma once
// The About box: the product's name, the running version and a link that
// opens the product's home page in the web browser. It opens centred on the
// main window. GUI thread.

#include "platform/gui/BevelButton.h"
#include "platform/gui/StaticText.h"
#include "windows/SecondaryWindow.h"

class frmAboutWindow : public SecondaryWindow {
  public:
    explicit frmAboutWindow(frmMainWindow& main) : SecondaryWindow(main) {}

    platform::StaticText* StaticText1 = nullptr;
    platform::StaticText* txtVersion = nullptr;
    platform::StaticText* txtVersion1 = nullptr;
    platform::BevelButton* BevelButton1 = nullptr;

    void Layout() override;
    void CreateControls() override;
    bool txtVersion1_MouseDown(int x, int y);
    void txtVersion1_MouseUp(int x, int y);
    void BevelButton1_Action();
    void Event_Open() override;
};

// The product's home page: the maker's site + "/practello".
std::string homePageAddress();

// The open About box, or a new one.
frmAboutWindow* frmAbout();
