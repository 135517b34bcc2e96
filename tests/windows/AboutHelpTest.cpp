/*
 * Tests the About box, the help window and the maker-site address. Each window test opens a
 * secondary window of the main window fixture and checks its size, place and contents. It then
 * reopens the window while it is open and closes it. HelpWithoutText runs in a child process,
 * because the help text is read only once per run.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/MakerSite.h"
#include "mainwindow/SkinPictures.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/UrlCatcher.h"
#include "tests/windows/HelpText.h"
#include "windows/frmAbout.h"
#include "windows/frmHelp.h"

namespace {

using testsupport::ProcessEvents;

class AboutBox : public MainWindowTest {
  protected:
    frmAboutWindow* open() { return openSecondaryWindow<frmAboutWindow>(*window); }
};

TEST_F(AboutBox, OpensCentredOnTheMainWindowWithThePlaylistShownOrHidden) {
    // A fixed version makes the version line comparable.
    Trainer::strVersion = "1.2";
    struct Case {
        int mainWidth, left, top;
    };
    // The box is 230 wide, so centring puts it (1000 − 230) / 2 = 385 and (744 − 230) / 2 = 257
    // from the main window's left edge.
    for (Case c : {Case{.mainWidth = 1000, .left = 385, .top = 74},
                   Case{.mainWidth = 744, .left = 257, .top = 74}}) {
        window->SetWidth(c.mainWidth);
        window->move(130, 60);
        ProcessEvents();
        frmAboutWindow* about = open();
        about->Show();
        ProcessEvents();
        EXPECT_EQ(about->Left() - window->Left(), c.left) << c.mainWidth;
        EXPECT_EQ(about->Top() - window->Top(), c.top) << c.mainWidth;
        EXPECT_EQ(about->Width(), 230);
        EXPECT_EQ(about->Height(), 204);
        EXPECT_EQ(about->Title(), "About Practello");
        EXPECT_EQ(about->txtVersion->Text(), "Version: 1.2");
        EXPECT_EQ(about->StaticText1->Text(), "Practello");
        // Open again while open: the same box, left where it is.
        window->move(300, 200);
        ProcessEvents();
        EXPECT_EQ(open(), about);
        // The main window moved 170 to the right but the open box stayed, so the offset shrinks by
        // 170: 385 becomes 215.
        EXPECT_EQ(about->Left() - window->Left(), c.left - 170);
        // Closed with OK it is gone; the next opening centres anew.
        about->BevelButton1->click();
        ProcessEvents();
    }
}

TEST_F(AboutBox, TheLinkShowsAndOpensTheHomePage) {
    testsupport::UrlCatcher urls;
    // With PRACTELLO_SITE empty the link falls back to kMakerSite; a local address replaces it.
    for (const char* site : {"", "http://127.0.0.1:8080"}) {
        testsupport::ScopedEnv env("PRACTELLO_SITE", site);
        frmAboutWindow* about = open();
        const std::string home = std::string(*site ? site : kMakerSite) + "/practello";
        EXPECT_EQ(about->txtVersion1->Text(), home);
        EXPECT_TRUE(about->txtVersion1->Underline());
        // A press and a release on the link make a click; the UrlCatcher records the address
        // instead of a browser opening it.
        testsupport::Press(*about->txtVersion1, {5, 5});
        testsupport::Release(*about->txtVersion1, {5, 5});
        ASSERT_EQ(urls.opened.size(), 1u);
        EXPECT_EQ(urls.opened.back(), home);
        urls.opened.clear();
        EXPECT_FALSE(about->IsClosed());  // the box stays open
        about->Close();
        ProcessEvents();
    }
}

// PRACTELLO_SITE is taken only as a plain http or https address of a host.
TEST(MakerSite, TakesOnlyAPlainWebAddressFromTheEnvironment) {
    struct Case {
        const char* value;
        std::string site;
    };
    // A trailing slash is dropped and a path kept. Other schemes, user info, a query or a missing
    // scheme all fall back to kMakerSite.
    for (const Case& c : {
             Case{"", kMakerSite},
             Case{"http://127.0.0.1:5000", "http://127.0.0.1:5000"},
             Case{"https://example.org/", "https://example.org"},
             Case{"https://example.org/sub", "https://example.org/sub"},
             Case{"file:///etc", kMakerSite},
             Case{"javascript:alert(1)", kMakerSite},
             Case{"https://user:pw@example.org", kMakerSite},
             Case{"https://example.org/?q=1", kMakerSite},
             Case{"example.org", kMakerSite},
         }) {
        testsupport::ScopedEnv env("PRACTELLO_SITE", c.value);
        EXPECT_EQ(makerSite(), c.site) << c.value;
    }
}

class HelpWindow : public MainWindowTest {
  protected:
    void prepareResources() override { testsupport::writeHelpText(resources.path()); }
    frmHelpWindow* open() { return openSecondaryWindow<frmHelpWindow>(*window); }
};

TEST_F(HelpWindow, ShowsTheStyledHelpReadOnlyAboveThePicture) {
    frmHelpWindow* help = open();
    help->Show();
    ProcessEvents();
    EXPECT_EQ(help->Title(), "Practello - Help");
    EXPECT_EQ(help->Width(), 424);
    EXPECT_EQ(help->Height(), 545);
    const std::string text = help->EditField1->Text();
    // The rfind at 0 checks that the text starts with the heading and the first line; the RTF
    // paragraph mark comes out as a newline.
    EXPECT_EQ(text.rfind("Opening a song\nChoose Open from the File menu.", 0), 0u) << text;
    QTextCursor at(help->EditField1->document());
    // Position 3 lies inside "Opening a song", the part the RTF marks bold.
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(help->EditField1->ReadOnly());
    EXPECT_EQ(help->EditField1->textCursor().position(), 0);  // shown from the top
    ASSERT_TRUE(help->Canvas1->Backdrop());
    EXPECT_EQ(help->Canvas1->Backdrop(), helppic());
    EXPECT_EQ(help->Canvas1->Top(), 345);

    // Typing into the area changes nothing; colours stay black on white.
    help->EditField1->setFocus();
    // The key is sent straight to the field; since the field is read-only, its text must stay the
    // same.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(help->EditField1, &key);
    EXPECT_EQ(help->EditField1->Text(), text);
    QPalette p = help->EditField1->palette();
    EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::white));

    // A second opening while open is the same window; after a close a new one
    // shows the text again.
    EXPECT_EQ(open(), help);
    help->Close();
    ProcessEvents();
    frmHelpWindow* again = open();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->EditField1->Text(), text);
}

class HelpWithoutPicture : public HelpWindow {
    std::set<std::string> missingPictures() const override { return {"helppic"}; }
};

TEST_F(HelpWithoutPicture, OpensWithTheTextAndAnEmptyCanvas) {
    frmHelpWindow* help = open();
    EXPECT_FALSE(help->Canvas1->Backdrop());
    EXPECT_FALSE(help->EditField1->Text().empty());
}

// The help text is read once a run, so a missing file is checked in a fresh
// process.
TEST(HelpWithoutText, OpensWithAnEmptyReadOnlyArea) {
    // The threadsafe style starts the test binary afresh to run only this test, so the child has
    // not read the help text yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's folders go with the lambda's scope, before its exit.
    const auto openHelp = []() -> int {
        testsupport::ensureQtApp();
        testsupport::TempResources resources;
        // Pictures are written but no help.rtf, so the text is missing while helppic is present.
        resources.WriteAllSkinPictures();
        testsupport::ScopedSupportFolder support;
        Trainer::resetToProgramStart();
        frmMainWindow main;
        main.Construct();
        frmHelpWindow* help = openSecondaryWindow<frmHelpWindow>(main);
        // Passes only when the area is empty and read-only and the picture still shows.
        const bool ok = help->EditField1->Text().empty() && help->EditField1->ReadOnly() &&
                        help->Canvas1->Backdrop();
        return ok ? 0 : 1;
    };
    // The child's result becomes its exit code: 0 means every check held, and "" accepts any error
    // output.
    EXPECT_EXIT(std::exit(openHelp()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
