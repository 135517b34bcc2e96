// The main window's test export to "Test Export" on the Desktop.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "engine/TestExport.h"
#include "platform/gui/LongTask.h"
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

// Runs the task on the calling thread; its Cancel is pressed once the export
// has reported a share above `after` (or at once for a negative one).
class CancellingRunner : public platform::LongTaskRunner {
  public:
    using Clock = std::chrono::steady_clock;
    explicit CancellingRunner(double after) : after_(after) {}
    bool Run(const std::string&, bool, std::function<void(platform::TaskProgress&)> task) override {
        struct Progress : platform::TaskProgress {
            CancellingRunner& runner;
            explicit Progress(CancellingRunner& r) : runner(r) {}
            void SetFraction(double done) override {
                if (done > runner.after_ && !runner.pressed) runner.pressed = Clock::now();
            }
            bool Cancelled() const override { return runner.pressed.has_value(); }
        } progress(*this);
        if (after_ < 0) pressed = Clock::now();
        task(progress);
        ended = Clock::now();
        return true;
    }
    std::optional<Clock::time_point> pressed;
    Clock::time_point ended;

  private:
    double after_;
};

// Cancel ends the export within a block of sound: nothing is written and
// nothing is said, whether it comes while the song's length is measured or
// halfway through the sound.
TEST(TestExport, CancelEndsTheExportSoonWithoutAFileOrAMessage) {
    testsupport::TempFolder folder;
    const fs::path song = folder / "long.wav";
    // Ten minutes at a low rate: long enough to be cancelled halfway.
    testsupport::writeWav(song, testsupport::makeTone(600, 1, 8000, 440), 1, 8000);
    auto movie = platform::Movie::Open(platform::FolderItem(song));
    ASSERT_TRUE(movie);
    const fs::path desktop = folder / "Desktop";
    fs::create_directories(desktop);
    ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    struct Case {
        const char* when;
        double after;
    } cases[] = {{.when = "at the start", .after = -1}, {.when = "halfway", .after = 0.5}};
    for (const Case& c : cases) {
        CancellingRunner runner(c.after);
        std::vector<std::string> shown;
        wave::exportAudio(movie, runner, [&](const std::string& m) { shown.push_back(m); });
        ASSERT_TRUE(runner.pressed) << c.when;
        EXPECT_LT(runner.ended - *runner.pressed, std::chrono::seconds(1)) << c.when;
        EXPECT_EQ(shown, std::vector<std::string>{}) << c.when;
        EXPECT_FALSE(fs::exists(desktop / "Test Export")) << c.when;
    }
    ::unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
