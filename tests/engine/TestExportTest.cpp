// The main window's test export to "Test Export" on the Desktop.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/TestExport.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "tests/support/FakeWaveformHost.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(TestExport, WritesTestExportOnTheDesktopAndSaysHowItWent) {
    testsupport::TempFolder folder;
    const fs::path song = folder / "song.wav";
    testsupport::encodeSong(song, testsupport::SongFormat::Wav, 2, 2, 44100, 440);
    auto movie = platform::Movie::Open(platform::FolderItem(song));
    ASSERT_TRUE(movie);

    struct Case {
        bool hasMovie;
        bool desktopExists;
        const char* message;
    } cases[] = {
        {false, true, "That file seems to not be a movie."},
        {true, true, "Saved movie to file Test Export."},
        {true, false, "Error on converting movie: -3"},
    };
    for (const Case& c : cases) {
        const fs::path desktop = folder / (c.desktopExists ? "Desktop" : "NoDesktop");
        if (c.desktopExists) fs::create_directories(desktop);
        ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
        testsupport::InlineTaskRunner runner;
        std::vector<std::string> shown;
        wave::exportAudio(c.hasMovie ? movie : nullptr, runner,
                          [&](const std::string& m) { shown.push_back(m); });
        ::unsetenv("XDG_DESKTOP_DIR");
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
        const fs::path target = desktop / "Test Export";
        const bool written = c.hasMovie && c.desktopExists;
        EXPECT_EQ(fs::exists(target), written) << c.message;
        if (written) {
            EXPECT_EQ(platform::ReadWholeFile(target)->substr(0, 4), "FORM");
            EXPECT_TRUE(runner.lastShowedProgress);
        }
        fs::remove(target);
    }
}

}  // namespace
