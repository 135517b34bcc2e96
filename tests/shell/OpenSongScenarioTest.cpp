// The whole program on its real main window: a generated MP3 handed in as a
// document loads with its waveform, labels, marks and menus; Quit then saves
// the preferences and ends the program with status 0; under a file-size
// limit the program carries on.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/MenuItemAccessors.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Application.h"
#include "shell/DefaultView.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

struct Seen {
    bool loaded = false;
    std::string name, info, position, selStart;
    double selEnd = 0;
    int length = 0;
    bool saveLoopEnabled = false;
    bool cachedPicture = false;
};

TEST(OpenSongScenario, ADocumentLoadsWithItsWaveformAndQuitSavesTheSettings) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    testsupport::ScopedDialogs dialogs;
    testsupport::TempFolder songs;
    const auto mp3 = songs / "Practice Song.mp3";
    testsupport::encodeSong(mp3, testsupport::SongFormat::Mp3, 4.0, 2, 44100, 440.0);

    WithSoundTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents = {mp3.string()};

    Seen seen;
    const auto cacheFile = [&] { return support.cacheHome() / "practello" / Trainer::fileHash; };
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool done = Trainer::boolTrackLoaded && !Trainer::fileHash.empty() &&
                          std::filesystem::exists(cacheFile());
        if (!done && ++waited < 1200) return;  // at most a minute
        poll.stop();
        frmMainWindow& w = *frmMain();
        seen.loaded = Trainer::boolTrackLoaded;
        seen.cachedPicture = done;
        seen.name = w.labTrackName->Text();
        seen.info = w.labTrackInfo->Text();
        seen.position = w.labPosition->Text();
        seen.selStart = w.labSelStart->Text();
        seen.selEnd = Trainer::intSelEnd;
        seen.length = Trainer::intLength;
        platform::Application::RaiseEnableMenuItems();
        seen.saveLoopEnabled = FileSaveLoop()->Enabled();
        MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
    });
    poll.start(50);

    const int status = shell::_Main(steps);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(seen.loaded);
    EXPECT_TRUE(seen.cachedPicture);
    EXPECT_EQ(seen.name, "Filename: Practice Song.mp3");
    EXPECT_EQ(seen.info.rfind("Sample Rate: 44100 Hz\n", 0), 0u) << seen.info;
    EXPECT_EQ(seen.position, "00:00:00.00");
    EXPECT_EQ(seen.selStart, "--:--:--");
    EXPECT_NEAR(seen.selEnd, 4.0, 0.06);
    EXPECT_EQ(seen.length, static_cast<int>(seen.selEnd));
    EXPECT_TRUE(seen.saveLoopEnabled);

    // The preferences file holds the seventeen keys in their order.
    const std::string prefs = modReusableMethods::fileToString(
        platform::FolderItem(support.dataHome() / "Practello" / "Practello.dat"));
    std::vector<std::string> keys;
    for (std::size_t at = prefs.find('['); at != std::string::npos; at = prefs.find('[', at + 1))
        keys.push_back(prefs.substr(at + 1, prefs.find(']', at) - at - 1));
    EXPECT_EQ(keys, (std::vector<std::string>{"Volume", "Treble", "Bass", "Quality", "VU", "Pan",
                                              "SaveEQ", "SaveVol", "WaveForm", "Playlist", "Slider",
                                              "SlidersEnabled", "VUEnabled", "DirectEntry",
                                              "NewWave", "NewWaveExport", "NewWaveTimeout"}));
}

// Under a limit on the size of files (ulimit -f) a write past it fails as on
// a full disk: the song still loads, the program carries on and quits with
// status 0 rather than being ended by SIGXFSZ.
TEST(OpenSongScenario, UnderAFileSizeLimitASongLoadsAndTheProgramCarriesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's folders go with the lambda's scope, before its exit.
    const auto loadAndQuit = []() -> int {
        std::signal(SIGXFSZ, SIG_DFL);  // as the program starts
        testsupport::ensureQtApp();
        testsupport::ScopedSupportFolder support;
        testsupport::ScopedDialogs dialogs;
        testsupport::TempFolder songs;
        const auto wav = testsupport::toneSong(songs.path(), "tone.wav", 3.0);
        // Below the scratch storage of the decoded song (256 KB a block).
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;

        WithSoundTargets targets;
        shell::StartupSteps steps;
        steps.targets = &targets;
        steps.makeDefaultView = shell::_MakeDefaultView;
        steps.documents = {wav.string()};
        bool loaded = false;
        QTimer poll;
        int waited = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            loaded = Trainer::boolTrackLoaded && frmMain()->MoviePlayer1->player().IsReady();
            if (!loaded && ++waited < 1200) return;  // at most a minute
            poll.stop();
            MenuBar1()->_Lookup("MenuQuit")->action()->trigger();
        });
        poll.start(50);
        const int status = shell::_Main(steps);
        return loaded && status == 0 ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(loadAndQuit()), testing::ExitedWithCode(0), "");
}

}  // namespace
