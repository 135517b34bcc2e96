/*
 * Runs the update-check window. CreateControls builds the status label, the hidden link, the OK
 * button, the version-file request and a timer that stays off. Event_Open arms the timer once, and
 * its action starts the download. The reply, or its failure, goes through showResult, which sets
 * the text, grows the window to fit it and shows either the link or OK. Closing stops the timer
 * and aborts the request.
 */
#include "windows/frmUpdate.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QScreen>
#include <algorithm>

#include "engine/MakerSite.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "windows/WindowDesign.h"

using namespace windowdesign;

namespace {

// The designed size; fitResultText only ever adds growth to kHeight.
constexpr int kWidth = 322, kHeight = 95;
constexpr int kCheckDelayMs = 2000;

const LabelDesign kStatus = {
    .name = "StaticText1", .place = {20, 14, 282, 39}, .text = kUpdateChecking, .multiline = true};
const LabelDesign kLink = {.name = "StaticText2",
                           .place = {20, 56, 282, 19},
                           .text = "Click here to view details",
                           .align = platform::TextAlign::Center,
                           .color = 0x0004D8,
                           .underline = true,
                           .events = {"MouseDown", "MouseUp"}};
const ButtonDesign kOk = {
    .name = "PushButton1", .place = {112, 52, 99, 27}, .caption = "OK", .visible = false};

// The static table is built on the first call and shared by every window; names not listed here
// get no handler.
const platform::HandlerTable<frmUpdateWindow>& handlers() {
    using W = frmUpdateWindow;
    static const platform::HandlerTable<W> table = {
        {"Timer1_Action", platform::Handler(&W::Timer1_Action)},
        {"StaticText2_MouseDown", platform::Handler(&W::StaticText2_MouseDown)},
        {"StaticText2_MouseUp", platform::Handler(&W::StaticText2_MouseUp)},
        {"PushButton1_Action", platform::Handler(&W::PushButton1_Action)},
    };
    return table;
}

}  // namespace

// Each address is the maker's site followed by a fixed path.
std::string versionFileAddress() { return makerSite() + kVersionFilePath; }
std::string updatePageAddress() { return makerSite() + kUpdatePagePath; }

frmUpdateWindow::frmUpdateWindow(frmMainWindow& main) : SecondaryWindow(main) {}

void frmUpdateWindow::Layout() {
    SetTitle("Update Check");
    SetWidth(kWidth);
    SetHeight(kHeight);
    SetTitleBarButtons(/*close=*/true, /*minimize=*/true, /*maximize=*/false);
}

void frmUpdateWindow::CreateControls() {
    StaticText1 = makeLabel(*this, kStatus, handlers());
    StaticText2 = makeLabel(*this, kLink, handlers());
    StaticText2->setCursor(Qt::PointingHandCursor);
    PushButton1 = makePushButton(*this, kOk, handlers());
    http = new VersionFileRequest(
        this, [this](const std::optional<std::string>& reply) { http_Answer(reply); });
    Timer1 = new platform::Timer(this, "Timer1");
    AddControl(*Timer1);
    Timer1->SetPeriod(kCheckDelayMs);
    // Off until Event_Open, so no download starts before the window is shown.
    Timer1->SetMode(platform::Timer::kOff);
    platform::BindEvents(*this, *Timer1, Events{"Action"}, handlers());
}

void frmUpdateWindow::Event_Open() {
    centreOnMainWindow();
    Timer1->SetMode(platform::Timer::kSingle);
    StaticText2->SetVisible(false);
}

void frmUpdateWindow::Timer1_Action() {
    // The timer is switched off before the request starts, so each arming starts one download.
    Timer1->SetMode(platform::Timer::kOff);
    http->Start(QUrl(QString::fromStdString(versionFileAddress())), deadlineMs_);
}

// Only the number the reply starts with counts; the window shows the reply.
void frmUpdateWindow::http_Answer(const std::optional<std::string>& reply) {
    // A missing or empty reply counts as a failure and reports code 0.
    if (!reply || reply->empty()) return http_Error(0);
    // An equal number counts as up to date. For example, a current 1.5 against a reply of 1.6
    // offers the update.
    if (platform::Val(Trainer::strVersion) < platform::Val(*reply))
        showResult("There is an update available.\nUpdated version: " + *reply, true);
    else
        showResult(kUpdateCurrent, false);
}

void frmUpdateWindow::http_Error(int) { showResult(kUpdateFailed, false); }

void frmUpdateWindow::showResult(const std::string& text, bool link) {
    StaticText1->SetText(text);
    fitResultText();
    // Exactly one of the link and OK is shown.
    StaticText2->SetVisible(link);
    PushButton1->SetVisible(!link);
}

// The result shows whole: the text's label grows downwards by what the text
// needs beyond the two lines it was designed for, and the link, OK and the
// window with it, as far as the screen has room.
void frmUpdateWindow::fitResultText() {
    // The label was designed for two lines, so those are measured in its own font and width. For
    // example, if the text needs 60 px and two lines need 30, then grow is 30: the label becomes
    // 69 px, the link moves to 86, OK to 82 and the window to 125.
    const QString twoLines = QStringLiteral("X\nX");
    const int designed =
        QFontMetrics(StaticText1->TextFont())
            .boundingRect(QRect(0, 0, kStatus.place.width, kHeight), Qt::AlignTop, twoLines)
            .height();
    // A short text never shrinks the design.
    int grow = std::max(0, StaticText1->TextHeight() - designed);
    // The growth is capped so that the window is no taller than the screen's available height.
    if (const QScreen* shown = screen())
        grow = std::min(grow, std::max(0, shown->availableGeometry().height() - kHeight));
    // Sizes are set from the design constants rather than the current ones, so repeated calls
    // don't add up.
    StaticText1->SetHeight(kStatus.place.height + grow);
    StaticText2->SetTop(kLink.place.top + grow);
    PushButton1->SetTop(kOk.place.top + grow);
    SetHeight(kHeight + grow);
}

bool frmUpdateWindow::StaticText2_MouseDown(int, int) { return true; }

void frmUpdateWindow::StaticText2_MouseUp(int, int) {
    platform::ShowURL(updatePageAddress());
    Close();
}

void frmUpdateWindow::PushButton1_Action() { Close(); }

void frmUpdateWindow::closeEvent(QCloseEvent* e) {
    SecondaryWindow::closeEvent(e);
    // A close that the base refuses leaves the check running.
    if (e->isAccepted()) {
        Timer1->SetMode(platform::Timer::kOff);
        http->Abort();
    }
}

frmUpdateWindow* frmUpdate() { return openSecondaryWindow<frmUpdateWindow>(*frmMain()); }
