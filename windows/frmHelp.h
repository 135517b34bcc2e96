#pragma once
// The Help window: the quick-help text (the resources' RTF help) in a
// read-only styled text area, and the help picture below it. GUI thread.

#include "platform/gui/Canvas.h"
#include "platform/gui/TextArea.h"
#include "windows/SecondaryWindow.h"

class frmHelpWindow : public SecondaryWindow {
  public:
    explicit frmHelpWindow(frmMainWindow& main) : SecondaryWindow(main) {}

    platform::Canvas* Canvas1 = nullptr;
    platform::TextArea* EditField1 = nullptr;

    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
};

// The open Help window, or a new one.
frmHelpWindow* frmHelp();
