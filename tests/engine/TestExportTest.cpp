// The main window's test export to "Test Export" on the Desktop.

#include <gtest/gtest.h>

#include "engine/TestExport.h"
#include "tests/support/FakeWaveMovie.h"
#include "tests/support/TempHome.h"

namespace {

class RecordingExporter : public wave::MovieExporter {
public:
    bool succeed = true;
    bool progress = false;
    std::vector<std::string> targets;
    int flags = -1;
    void SetProgress(bool shown) override { progress = shown; }
    bool ConvertMovieToFile(platform::Movie&, const platform::FolderItem& file,
                            const std::string&, const std::string&, int f) override {
        targets.push_back(file.AbsolutePath());
        flags = f;
        return succeed;
    }
    int Lasterror() const override { return succeed ? 0 : -50; }
};

TEST(TestExport, MessagesAndTarget) {
    testsupport::TempHome home;
    auto movie = std::make_shared<testsupport::FakeWaveMovie>(platform::FolderItem("/s.mp3"),
                                                              testsupport::FakeSound{});
    struct Case {
        bool hasMovie;
        bool succeed;
        const char* message;
    } cases[] = {
        {false, true, "That file seems to not be a movie."},
        {true, true, "Saved movie to file Test Export."},
        {true, false, "Error on converting movie: -50"},
    };
    for (const Case& c : cases) {
        RecordingExporter exporter;
        exporter.succeed = c.succeed;
        std::vector<std::string> shown;
        wave::exportAudio(c.hasMovie ? movie : nullptr, exporter,
                          [&](const std::string& m) { shown.push_back(m); });
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
        if (!c.hasMovie) {
            EXPECT_TRUE(exporter.targets.empty());
            continue;
        }
        EXPECT_TRUE(exporter.progress);
        EXPECT_EQ(exporter.flags, 0) << "no settings dialog";
        EXPECT_EQ(exporter.targets, std::vector<std::string>{(home.desktop() / "Test Export").string()});
    }
}

}  // namespace
