// What every window shows of itself: each caption whole in the font the
// program draws it with, disabled labels drawn as disabled, and the windows
// that open over the main window centred on it.

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/windows/HelpText.h"
#include "windows/frmAbout.h"
#include "windows/frmHelp.h"
#include "windows/frmPrefs.h"
#include "windows/frmUpdate.h"

namespace {

using testsupport::ProcessEvents;

// Why a control's caption does not show whole, or nothing when it does.
std::string captionFault(platform::Control& c) {
    QWidget* w = c.widget();
    if (!w) return {};
    if (auto* label = dynamic_cast<platform::StaticText*>(&c)) {
        if (label->Text().empty()) return {};
        QFont f = label->font();
        f.setPixelSize(label->TextSize());
        f.setBold(label->Bold());
        const QFontMetrics m(f);
        const QString text = QString::fromStdString(label->Text());
        if (label->Multiline()) {
            const QRect r = m.boundingRect(QRect(0, 0, label->Width(), 100000),
                                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            if (r.height() > label->Height())
                return "needs " + std::to_string(r.height()) + " px of height";
            return {};
        }
        const int needed = m.horizontalAdvance(text);
        if (needed > label->Width()) return "needs " + std::to_string(needed) + " px";
        return {};
    }
    if (auto* button = dynamic_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        // A push button's own size hint holds a minimum width of the style's;
        // its caption needs its text and a few pixels of frame.
        const int needed = dynamic_cast<QPushButton*>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                               : button->sizeHint().width();
        if (needed > button->width()) return "needs " + std::to_string(needed) + " px";
        const int lines = int(button->text().count('\n')) + 1;
        if (lines * button->fontMetrics().lineSpacing() > button->height())
            return std::to_string(lines) + " lines need more height";
        return {};
    }
    if (auto* popup = dynamic_cast<QComboBox*>(w)) {
        const int needed = popup->sizeHint().width();
        if (needed > popup->width()) return "needs " + std::to_string(needed) + " px";
    }
    return {};
}

void expectCaptionsWhole(const platform::Window& window, const char* title) {
    for (platform::Control* c : window.Controls()) {
        const std::string fault = captionFault(*c);
        EXPECT_EQ(fault, "") << title << ": " << c->Name() << " is " << c->Width() << " px wide";
    }
}

class WindowCaptions : public MainWindowTest {
    void prepareResources() override { testsupport::writeHelpText(resources.path()); }
};

TEST_F(WindowCaptions, EveryCaptionOfEveryWindowShowsWhole) {
    expectCaptionsWhole(*window, "main window");
    frmPrefsWindow* prefs = openSecondaryWindow<frmPrefsWindow>(*window);
    expectCaptionsWhole(*prefs, "Preferences");
    // The labels whose text the window sets as it runs, at their longest.
    prefs->Slider4->setValue(prefs->Slider4->maximum() - 1000);
    EXPECT_EQ(captionFault(*prefs->StaticText15), "");
    prefs->Close();
    frmAboutWindow* about = openSecondaryWindow<frmAboutWindow>(*window);
    expectCaptionsWhole(*about, "About");
    about->Close();
    frmUpdateWindow* update = openSecondaryWindow<frmUpdateWindow>(*window);
    expectCaptionsWhole(*update, "update check");
    update->Close();
    frmHelpWindow* help = openSecondaryWindow<frmHelpWindow>(*window);
    expectCaptionsWhole(*help, "Help");
    help->Close();
    ProcessEvents();
}

// The colour of a label's text: the darkest of its pixels.
QColor textColour(platform::StaticText& label) {
    const QImage image = label.grab().toImage();
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && c.lightness() < darkest.lightness()) darkest = c;
        }
    return darkest;
}

TEST_F(WindowCaptions, LabelsOfDisabledControlsAreDrawnDisabled) {
    Trainer::intUseWave = 1;
    Trainer::boolNewWave = true;
    frmPrefsWindow* prefs = openSecondaryWindow<frmPrefsWindow>(*window);
    prefs->Show();
    prefs->TabPanel1->SetValue(frmPrefsWindow::Waveform);
    ProcessEvents();
    platform::StaticText* labels[] = {prefs->StaticText12, prefs->StaticText13, prefs->StaticText14,
                                      prefs->StaticText15};
    for (platform::StaticText* label : labels) EXPECT_LT(textColour(*label).lightness(), 64);

    // The legacy creation has no time-out: its controls grey out.
    testsupport::Press(*prefs->RadioButton2, QPoint(8, 8));
    testsupport::Release(*prefs->RadioButton2, QPoint(8, 8));
    ProcessEvents();
    ASSERT_FALSE(Trainer::boolNewWave);
    const QColor disabled = prefs->palette().color(QPalette::Disabled, QPalette::WindowText);
    ASSERT_GT(disabled.lightness(), 128);
    for (platform::StaticText* label : labels) {
        EXPECT_FALSE(label->Enabled()) << label->Name();
        // The darkest pixel of anti-aliased text is within a few steps of it.
        EXPECT_NEAR(textColour(*label).lightness(), disabled.lightness(), 8) << label->Name();
    }
    prefs->Close();
    ProcessEvents();
}

TEST_F(WindowCaptions, PreferencesOpensCentredOnTheMainWindow) {
    struct Case {
        int mainWidth, left, top;
    };
    // (main width - 388) / 2 across, (352 - 401) / 2 down, cut to whole pixels.
    for (Case c : {Case{.mainWidth = 1000, .left = 306, .top = -25},
                   Case{.mainWidth = 744, .left = 178, .top = -25}}) {
        SCOPED_TRACE(c.mainWidth);
        window->SetWidth(c.mainWidth);
        window->move(40, 160);  // room for it on the 800-pixel test screen
        ProcessEvents();
        frmPrefsWindow* prefs = openSecondaryWindow<frmPrefsWindow>(*window);
        prefs->Show();
        ProcessEvents();
        EXPECT_EQ(prefs->Left() - window->Left(), c.left);
        EXPECT_EQ(prefs->Top() - window->Top(), c.top);
        prefs->PushButton1->click();
        ProcessEvents();
    }
}

}  // namespace
