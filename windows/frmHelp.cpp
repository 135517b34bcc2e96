/*
 * Builds the Help window from two controls, a picture canvas below a read-only text area, and
 * fills the text area with the RTF help when the window opens; frmHelp reuses the open window or
 * makes one.
 */
#include "windows/frmHelp.h"

#include "mainwindow/QuickHelp.h"
#include "mainwindow/SkinPictures.h"
#include "mainwindow/frmMain.h"
#include "windows/WindowDesign.h"

using windowdesign::adopt;
using windowdesign::Place;

namespace {
constexpr int kWidth = 424, kHeight = 545;
// The picture has 10 px margins left and bottom (345 + 189 = 534 of 545), and starts 12 px below
// the text area, which ends at 333.
constexpr Place kPicturePlace = {10, 345, 400, 189};
constexpr Place kTextPlace = {0, 0, 424, 333};
constexpr platform::Color kTextColor = 0x000000, kBackColor = 0xFFFFFF;
}  // namespace

void frmHelpWindow::Layout() {
    SetTitle("Practello - Help");
    SetWidth(kWidth);
    SetHeight(kHeight);
    SetTitleBarButtons(/*close=*/true, /*minimize=*/true, /*maximize=*/false);
}

void frmHelpWindow::CreateControls() {
    Canvas1 = new platform::Canvas(content(), "Canvas1");
    Canvas1->SetBackdrop(helppic());
    // The picture takes neither focus nor tabs, so it never draws keyboard focus from the text.
    Canvas1->SetAcceptFocus(/*acceptFocus=*/false, /*acceptTabs=*/false);
    adopt(*this, Canvas1, kPicturePlace);

    EditField1 = new platform::TextArea(content(), "EditField1");
    EditField1->SetReadOnly(true);
    EditField1->SetTextColor(kTextColor);
    EditField1->SetBackColor(kBackColor);
    adopt(*this, EditField1, kTextPlace);
}

// Runs after the controls exist, since it writes straight into EditField1.
void frmHelpWindow::Event_Open() { EditField1->SetRtf(help()); }

frmHelpWindow* frmHelp() { return openSecondaryWindow<frmHelpWindow>(*frmMain()); }
