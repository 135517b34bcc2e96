/*
 * Tests the preferences window against the Trainer globals it reads and writes. A Settings value
 * is a snapshot of those globals: tests apply one before opening the window and compare inForce()
 * afterwards to see what the window changed. The cases check that opening shows the settings and
 * changes none, that each control writes its setting at once, and that OK or a window-manager
 * close saves the preferences file, even when the support folder cannot be written.
 * ClearWaveformCache fills a cache folder with files, links and a subfolder, and checks which
 * entries the clear button removes.
 */
#include <QPointer>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "engine/WaveformCache.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/ScopedDialogs.h"
#include "windows/frmPrefs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessEvents;

// Every setting the window shows, and what it sets in the main window.
struct Settings {
    // The fields are in the order that inForce, apply and every brace-initialised Settings in the
    // tests use, so reordering them silently shifts the values between settings.
    int quality, vuRes, showVU, sliderEnabled, sliderPause, directEntry, saveEQ, saveVol, useWave;
    bool newWave;
    int waveTimeout;
    // The memberwise comparison lets EXPECT_EQ check a whole snapshot against a case's values in
    // one step.
    bool operator==(const Settings&) const = default;

    // Reads each Trainer global, in field order, so the result can be compared with the values
    // given to apply.
    static Settings inForce() {
        using namespace Trainer;
        return {intQuality,     intVURes,       intShowVU,     intSliderEnabled,
                intSliderPause, intDirectEntry, intSaveEQ,     intSaveVol,
                intUseWave,     boolNewWave,    intWaveTimeout};
    }
    // Writes each field to its Trainer global; the tests call this before open() so the window
    // starts from these values.
    void apply() const {
        using namespace Trainer;
        intQuality = quality;
        intVURes = vuRes;
        intShowVU = showVU;
        intSliderEnabled = sliderEnabled;
        intSliderPause = sliderPause;
        intDirectEntry = directEntry;
        intSaveEQ = saveEQ;
        intSaveVol = saveVol;
        intUseWave = useWave;
        boolNewWave = newWave;
        intWaveTimeout = waveTimeout;
    }
};

class PreferencesWindow : public MainWindowTest {
  protected:
    frmPrefsWindow* open() { return openSecondaryWindow<frmPrefsWindow>(*window); }
};

TEST_F(PreferencesWindow, OpeningShowsTheSettingsAndChangesNone) {
    // The expected controls follow from s. slider2 is 550 minus vuRes (50 gives 500, 300 gives
    // 250), and the out-of-range 1000 shows as 50. popRow is 1 for sliderEnabled 2 and 0
    // otherwise. sliderControls needs a nonzero sliderEnabled. waveControls needs useWave exactly
    // 1, and timeoutControls needs that and newWave too.
    struct Case {
        const char* name;
        Settings s;
        int slider2, slider4, popRow;
        bool sliderControls, waveControls, timeoutControls;
    };
    for (const Case& c : {
             Case{"start values",
                  {4, 50, 1, 2, 500, 1, 1, 1, 1, true, 60000},
                  500,
                  60000,
                  1,
                  true,
                  true,
                  true},
             Case{"all off, legacy",
                  {0, 500, 0, 0, 0, 0, 0, 0, 0, false, 30000},
                  50,
                  30000,
                  0,
                  false,
                  false,
                  false},
             Case{"hover, waveforms on, legacy",
                  {2, 300, 1, 1, 2000, 1, 0, 1, 1, false, 300000},
                  250,
                  300000,
                  0,
                  true,
                  true,
                  false},
             Case{"waveforms off, new",
                  {1, 100, 0, 2, 100, 0, 1, 0, 0, true, 90500},
                  450,
                  90500,
                  1,
                  true,
                  false,
                  false},
             // Out of the controls' ranges, as a preferences file may hold them.
             Case{"out of range",
                  {9, 1000, 2, 3, 5000, 2, 2, 2, 2, true, 10000},
                  50,
                  30000,
                  0,
                  true,
                  false,
                  false},
         }) {
        SCOPED_TRACE(c.name);
        c.s.apply();
        // 777 and useWave true are markers that match no case, so any write from the window on
        // opening would show in the checks below.
        window->tmrSlider->SetPeriod(777);
        window->WaveformCanvas1->useWave = true;
        frmPrefsWindow* w = open();
        w->Show();
        // Selects each of the four tabs in turn, so any change raised by showing a page would also
        // be caught.
        for (int tab = 0; tab < 4; ++tab) w->TabPanel1->SetValue(tab);
        ProcessEvents();
        EXPECT_EQ(Settings::inForce(), c.s);
        EXPECT_EQ(window->tmrSlider->Period(), 777);
        EXPECT_TRUE(window->WaveformCanvas1->useWave);

        EXPECT_EQ(w->Slider2->Value(), c.slider2);
        EXPECT_EQ(w->Slider4->Value(), c.slider4);
        EXPECT_EQ(w->popSlider->ListCount(), 2);
        EXPECT_EQ(w->popSlider->ListIndex(), c.popRow);
        // CheckBox5 is on for any nonzero sliderEnabled, the out-of-range 3 included, while the
        // other boxes need exactly 1.
        EXPECT_EQ(w->CheckBox5->Value(), c.s.sliderEnabled != 0);
        EXPECT_EQ(w->CheckBox1->Value(), c.s.saveEQ == 1);
        EXPECT_EQ(w->CheckBox3->Value(), c.s.useWave == 1);
        EXPECT_EQ(w->CheckBox6->Value(), c.s.directEntry == 1);
        EXPECT_EQ(w->RadioButton1->Value(), c.s.newWave);
        EXPECT_EQ(w->RadioButton2->Value(), !c.s.newWave);
        EXPECT_EQ(w->popSlider->Enabled(), c.sliderControls);
        EXPECT_EQ(w->Slider3->Enabled(), c.sliderControls);
        EXPECT_EQ(w->RadioButton1->Enabled(), c.waveControls);
        EXPECT_EQ(w->RadioButton2->Enabled(), c.waveControls);
        EXPECT_EQ(w->Slider4->Enabled(), c.timeoutControls);
        EXPECT_EQ(w->StaticText15->Enabled(), c.timeoutControls);
        EXPECT_EQ(w->StaticText15->Text(), currentTimeoutText(c.s.waveTimeout));
        w->Close();  // runs OK: the settings are written, still unchanged
        ProcessEvents();
        // Closing must leave every global as the case set it.
        EXPECT_EQ(Settings::inForce(), c.s);
    }
}

TEST_F(PreferencesWindow, EachControlWritesItsSettingAtOnce) {
    Settings{4, 50, 1, 2, 500, 1, 1, 1, 1, true, 60000}.apply();
    frmPrefsWindow* w = open();
    w->Show();

    // Sliders, as the user moves them (QSlider::setValue raises the change).
    w->Slider2->setValue(50);
    // The VU slider runs opposite to the setting: 50 writes 500 and 500 writes 50.
    EXPECT_EQ(Trainer::intVURes, 500);
    w->Slider2->setValue(500);
    EXPECT_EQ(Trainer::intVURes, 50);
    w->Slider1->setValue(1);
    EXPECT_EQ(Trainer::intQuality, 1);
    w->Slider3->setValue(0);
    EXPECT_EQ(Trainer::intSliderPause, 0);
    w->Slider3->setValue(1500);
    EXPECT_EQ(Trainer::intSliderPause, 1500);
    // The pause is also pushed into the main window's slider timer at once.
    EXPECT_EQ(window->tmrSlider->Period(), 1500);
    struct Timeout {
        int ms;
        const char* text;
    };
    // The text is minutes and seconds with the milliseconds dropped: 90500 ms gives 90 s, shown as
    // 1:30, and 61000 gives 1:01.
    for (Timeout t : {Timeout{30000, "Current: 0:30"}, Timeout{61000, "Current: 1:01"},
                      Timeout{90500, "Current: 1:30"}, Timeout{300000, "Current: 5:00"}}) {
        w->Slider4->setValue(t.ms);
        EXPECT_EQ(Trainer::intWaveTimeout, t.ms);
        EXPECT_EQ(w->StaticText15->Text(), t.text);
    }

    // Check boxes.
    struct Box {
        platform::CheckBox* box;
        int32_t* setting;
    };
    // apply set each of these to 1, so the first click writes 0 and the second writes 1.
    for (Box b :
         {Box{w->CheckBox4, &Trainer::intShowVU}, Box{w->CheckBox1, &Trainer::intSaveEQ},
          Box{w->CheckBox2, &Trainer::intSaveVol}, Box{w->CheckBox6, &Trainer::intDirectEntry}}) {
        b.box->click();
        EXPECT_EQ(*b.setting, 0) << b.box->Name();
        b.box->click();
        EXPECT_EQ(*b.setting, 1) << b.box->Name();
    }

    // Popup sliders: the row chosen, off, and on again with that row.
    w->popSlider->setCurrentIndex(0);
    // setCurrentIndex does not raise activated, which a user's choice does, so the signal is
    // emitted by hand; row 0 writes 1 and row 1 writes 2.
    emit w->popSlider->activated(0);
    EXPECT_EQ(Trainer::intSliderEnabled, 1);
    w->popSlider->setCurrentIndex(1);
    emit w->popSlider->activated(1);
    EXPECT_EQ(Trainer::intSliderEnabled, 2);
    w->CheckBox5->click();
    EXPECT_EQ(Trainer::intSliderEnabled, 0);
    EXPECT_FALSE(w->popSlider->Enabled());
    EXPECT_FALSE(w->Slider3->Enabled());
    w->CheckBox5->click();
    // Turning the box back on restores 2 from the row still chosen in the popup.
    EXPECT_EQ(Trainer::intSliderEnabled, 2);
    EXPECT_TRUE(w->popSlider->Enabled());

    // Waveforms and the creation method.
    w->RadioButton2->click();
    EXPECT_FALSE(Trainer::boolNewWave);
    EXPECT_FALSE(w->Slider4->Enabled());
    EXPECT_FALSE(w->RadioButton1->Value());
    w->CheckBox3->click();
    EXPECT_EQ(Trainer::intUseWave, 0);
    // Turning waveforms off also reaches the main window's canvas.
    EXPECT_FALSE(window->WaveformCanvas1->useWave);
    EXPECT_FALSE(w->RadioButton1->Enabled());
    w->CheckBox3->click();  // on again with legacy selected: all seven enabled
    EXPECT_EQ(Trainer::intUseWave, 1);
    EXPECT_TRUE(window->WaveformCanvas1->useWave);
    EXPECT_TRUE(w->RadioButton1->Enabled());
    EXPECT_TRUE(w->Slider4->Enabled());
    EXPECT_TRUE(w->StaticText12->Enabled());
    w->RadioButton2->click();  // selected already: it stays and disables the five again
    EXPECT_FALSE(w->Slider4->Enabled());
    w->RadioButton1->click();
    EXPECT_TRUE(Trainer::boolNewWave);
    EXPECT_TRUE(w->Slider4->Enabled());
}

TEST_F(PreferencesWindow, OkWritesThePreferencesAndANewOpeningReadsThemAfresh) {
    Settings{4, 50, 1, 2, 500, 1, 1, 1, 1, true, 60000}.apply();
    // QPointer because the window is deleted once closed; w.isNull() below proves that it was.
    QPointer<frmPrefsWindow> w = open();
    w->Show();
    EXPECT_EQ(w->Title(), "Preferences");
    EXPECT_TRUE(w->PushButton1->Default());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->TabPanel1->Value(), frmPrefsWindow::Audio);
    EXPECT_EQ(w->TabPanel1->TabCaption(3), "Waveform");
    EXPECT_EQ(w->TabPanel1->TabOf(*w->BevelButton1), frmPrefsWindow::Waveform);
    w->Slider4->setValue(120000);
    w->PushButton1->click();
    ProcessEvents();
    EXPECT_TRUE(w.isNull());
    // Practello.dat lies under the fixture's data home, in its own folder.
    const fs::path prefs = supportFolder.dataHome() / "Practello" / "Practello.dat";
    ASSERT_TRUE(fs::exists(prefs));
    std::ifstream in(prefs);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The file holds each setting as a bracketed name followed by its value on the next line.
    EXPECT_NE(text.find("[NewWaveTimeout]\n120000"), std::string::npos) << text;

    frmPrefsWindow* again = open();
    EXPECT_EQ(again->Slider4->Value(), 120000);
    // A fresh window shows the saved 120000 ms as 2:00.
    EXPECT_EQ(again->StaticText15->Text(), "Current: 2:00");
}

TEST_F(PreferencesWindow, AWindowManagerCloseWritesThePreferencesAsOkDoes) {
    Settings{4, 50, 1, 2, 500, 1, 1, 1, 1, true, 60000}.apply();
    QPointer<frmPrefsWindow> w = open();
    w->Show();
    ProcessEvents();
    // 100 on the VU slider writes 450, which the [VU] entry must then hold.
    w->Slider2->setValue(100);
    ASSERT_NE(w->windowHandle(), nullptr);
    // The close the window manager sends, not one the program asks for.
    EXPECT_TRUE(w->windowHandle()->close());
    ProcessEvents();
    EXPECT_TRUE(w.isNull());
    const fs::path prefs = supportFolder.dataHome() / "Practello" / "Practello.dat";
    std::ifstream in(prefs);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[VU]\n450\n"), std::string::npos) << text;
}

TEST_F(PreferencesWindow, OkWithAnUnwritableSupportFolderSaysSoAndStillCloses) {
    testsupport::ScopedDialogs dialogs;
    // The support folder's place is a file: nothing can be written below it.
    const fs::path blocker = supportFolder.dataHome() / "blocked";
    std::ofstream(blocker) << "x";
    // Pointing XDG_DATA_HOME at a plain file makes any folder creation under it fail, so saving
    // cannot succeed.
    testsupport::ScopedEnv env("XDG_DATA_HOME", blocker.string());
    QPointer<frmPrefsWindow> w = open();
    w->Show();
    w->Slider2->setValue(100);
    w->PushButton1->click();
    ProcessEvents();
    EXPECT_TRUE(w.isNull());
    // Exactly one message, the save error, and the window closes anyway.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("There was a problem saving the preferences."),
              std::string::npos);
    // 100 on the slider gives 450; the failed save does not undo it.
    EXPECT_EQ(Trainer::intVURes, 450);  // the setting stays in force
}

class ClearWaveformCache : public PreferencesWindow {
  protected:
    fs::path cache() const { return supportFolder.cacheHome() / "practello"; }
    // Leaves five entries at the top: two files, the subfolder sub, and links to a file and a
    // folder in outside.
    void fill() {
        fs::create_directories(cache() / "sub");
        std::ofstream(cache() / "0a1b2c") << "png";
        std::ofstream(cache() / "temp.aif") << "FORM";
        std::ofstream(cache() / "sub" / "kept") << "x";
        std::ofstream(outside / "precious") << "keep me";
        fs::create_symlink(outside / "precious", cache() / "link-to-file");
        fs::create_directory_symlink(outside.path(), cache() / "link-to-folder");
    }
    // Only the top-level names, so the contents of sub and of the linked folder are not listed.
    std::set<std::string> names() const {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(cache())) n.insert(e.path().filename());
        return n;
    }
    // Holds the link targets that a clear must never reach.
    testsupport::TempFolder outside;
};

TEST_F(ClearWaveformCache, AsksThenRemovesTheFilesAndLinksButNothingElse) {
    testsupport::ScopedDialogs dialogs;
    frmPrefsWindow* w = open();
    // Missing folders are made before the question.
    dialogs.answer = platform::kAnswerNo;
    w->BevelButton1->click();
    EXPECT_TRUE(fs::is_directory(cache()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "This will remove all files in the folder:\n\n" +
                                       platform::FolderItem(cache()).AbsolutePath() +
                                       "\n\nDo you wish to continue?");
    fill();
    w->BevelButton1->click();  // No
    // No leaves all five entries.
    EXPECT_EQ(names().size(), 5u);
    dialogs.answer = platform::kAnswerYes;
    w->BevelButton1->click();
    // Both files and both links are gone, while sub and its file stay; precious surviving shows
    // the file link was removed, not followed.
    EXPECT_EQ(names(), (std::set<std::string>{"sub"}));
    EXPECT_TRUE(fs::exists(cache() / "sub" / "kept"));
    EXPECT_TRUE(fs::exists(outside / "precious"));
    // One question for each of the three clicks so far, and no message after the removal.
    EXPECT_EQ(dialogs.messages.size(), 3u);  // nothing said afterwards
    w->BevelButton1->click();                // an empty folder: nothing to do
    EXPECT_EQ(names(), (std::set<std::string>{"sub"}));
}

TEST_F(ClearWaveformCache, LeavesACacheThatIsALinkAlone) {
    testsupport::ScopedDialogs dialogs;
    // The parent must exist for the link to take the cache folder's place.
    fs::create_directories(cache().parent_path());
    std::ofstream(outside / "precious") << "keep me";
    fs::create_directory_symlink(outside.path(), cache());
    frmPrefsWindow* w = open();
    w->BevelButton1->click();
    EXPECT_TRUE(fs::exists(outside / "precious"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The only message is the refusal, so no question is asked for a cache that is itself a link.
    EXPECT_NE(dialogs.messages[0].find("not cleared"), std::string::npos);
}

// The cache folder replaced by a link while the question is open (a sync
// tool, the user in another window): the Yes removes nothing in the folder
// the link leads to.
TEST_F(ClearWaveformCache, AFolderThatBecameALinkDuringTheQuestionIsLeftAlone) {
    testsupport::ScopedDialogs dialogs;
    frmPrefsWindow* w = open();
    fill();
    std::ofstream(outside / "0a1b2c") << "png";
    // The hook stands in for the user's answer: it moves the real folder aside to .before and puts
    // a link to outside in its place, then answers Yes.
    platform::dialogHooks().question = [this](const std::string&, int, const std::string&) {
        fs::rename(cache(), cache().string() + ".before");
        fs::create_directory_symlink(outside.path(), cache());
        return platform::kAnswerYes;
    };
    w->BevelButton1->click();
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(outside.path())) left.insert(e.path().filename());
    // outside still holds both of its files, so nothing was removed through the link.
    EXPECT_EQ(left, (std::set<std::string>{"0a1b2c", "precious"}));
    EXPECT_TRUE(fs::is_symlink(cache()));
}

}  // namespace
