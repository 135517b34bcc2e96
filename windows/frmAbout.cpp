/*
 * Builds the About window from fixed design records. Layout sets its title, size and title-bar
 * buttons, and CreateControls makes three centred labels and an OK button, all bound through one
 * handler table. Event_Open centres the window and shows the version. The underlined third label
 * shows the home page address and opens it on mouse-up.
 */
#include "windows/frmAbout.h"

#include "engine/MakerSite.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/EventBinding.h"
#include "windows/WindowDesign.h"

using namespace windowdesign;

namespace {

constexpr int kWidth = 230, kHeight = 204;

const std::array<LabelDesign, 3> kLabels = {{
    {.name = "StaticText1", .place = {0, 11, 230, 22}, .text = "Practello", .bold = true},
    {.name = "txtVersion", .place = {0, 35, 230, 16}, .text = "Version: 1"},
    {.name = "txtVersion1",
     .place = {0, 86, 230, 16},
     .text = "",  // the home page's address, set when the label is made
     .color = 0x001CEC,
     .underline = true,
     .events = {"MouseDown", "MouseUp"}},
}};

const ButtonDesign kOk = {.name = "BevelButton1", .place = {78, 159, 74, 25}, .caption = "OK"};

const platform::HandlerTable<frmAboutWindow>& handlers() {
    using W = frmAboutWindow;
    // Each key joins a control's design name to one of the events its record lists.
    static const platform::HandlerTable<W> table = {
        {"txtVersion1_MouseDown", platform::Handler(&W::txtVersion1_MouseDown)},
        {"txtVersion1_MouseUp", platform::Handler(&W::txtVersion1_MouseUp)},
        {"BevelButton1_Action", platform::Handler(&W::BevelButton1_Action)},
    };
    return table;
}

}  // namespace

std::string homePageAddress() { return makerSite() + kHomePagePath; }

void frmAboutWindow::Layout() {
    SetTitle("About Practello");
    SetWidth(kWidth);
    SetHeight(kHeight);
    SetTitleBarButtons(/*close=*/true, /*minimize=*/true, /*maximize=*/false);
}

void frmAboutWindow::CreateControls() {
    // These are in the same order as kLabels, so index k fills the matching member.
    platform::StaticText** labels[] = {&StaticText1, &txtVersion, &txtVersion1};
    for (std::size_t k = 0; k < kLabels.size(); ++k) {
        // This is a copy, so all three labels can be centred without changing the const records.
        LabelDesign d = kLabels[k];
        d.align = platform::TextAlign::Center;
        *labels[k] = makeLabel(*this, d, handlers());
    }
    txtVersion1->SetText(homePageAddress());
    txtVersion1->setCursor(Qt::PointingHandCursor);
    BevelButton1 = makeBevelButton(*this, kOk, handlers());
}

bool frmAboutWindow::txtVersion1_MouseDown(int, int) { return true; }

void frmAboutWindow::txtVersion1_MouseUp(int, int) { platform::ShowURL(homePageAddress()); }

void frmAboutWindow::BevelButton1_Action() { Close(); }

void frmAboutWindow::Event_Open() {
    centreOnMainWindow();
    // Overwrites the designed placeholder text with the running version when the window opens.
    txtVersion->SetText("Version: " + Trainer::strVersion);
}

frmAboutWindow* frmAbout() { return openSecondaryWindow<frmAboutWindow>(*frmMain()); }
