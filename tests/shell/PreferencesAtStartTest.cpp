// The preferences file as a start of the program meets it: a file of 20 MB
// (no preferences file a user would keep) must not hold up the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "shell/DefaultView.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/QuietTargets.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The window shows with the defaults and the message over it; the file is
// kept aside whole, and quitting writes a new one.
TEST(PreferencesAtStart, A20MegabyteFileIsSetAsideAndTheWindowShowsWithTheDefaults) {
    testsupport::ensureQtApp();
    testsupport::ScopedSupportFolder support;
    const fs::path folder = support.dataHome() / "Practello";
    fs::create_directories(folder);
    constexpr std::uintmax_t kSize = 20u << 20;
    std::ofstream(folder / "Practello.dat", std::ios::binary) << std::string(kSize, '\n');

    testsupport::ScopedDialogs dialogs;
    struct Seen {
        std::string message;
        bool windowShown = false;
        int volume = 0;
        int playlist = 0;
    } seen;
    platform::dialogHooks().msgBox = [&](const std::string& text) {
        seen.message = text;
        seen.windowShown = frmMain()->isVisible();
        seen.volume = Trainer::intVolume;
        seen.playlist = Trainer::intPlaylist;
    };
    QuietTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    // Quits once the message has been shown (or after a minute without it).
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen.message.empty() && ++waited < 6000) return;
        poll.stop();
        MenuBar1()->_Lookup("FileQuit")->action()->trigger();
    });
    poll.start(10);
    EXPECT_EQ(shell::_Main(steps), 0);

    EXPECT_EQ(seen.message, "The preferences could not be read in full.\nTheir file is kept in:\n" +
                                (folder / "Practello.dat.bak").string());
    EXPECT_TRUE(seen.windowShown) << "the message shows over the window";
    EXPECT_EQ(seen.volume, 256) << "the defaults of a file without the setting";
    EXPECT_EQ(seen.playlist, 1);
    EXPECT_EQ(fs::file_size(folder / "Practello.dat.bak"), kSize);
    std::ifstream written(folder / "Practello.dat");
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[Volume]\n256\n", 0), 0u) << "quitting wrote a new file";
}

}  // namespace
