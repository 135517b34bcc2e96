// The measured lengths of added songs reaching their rows: the playlist file
// is saved once for all the lengths that come together, and a length on its
// way when the measuring stops does not land.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "playlist/PlaylistFile.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"
#include "tests/playlist/PlaylistWindowFixture.h"
#include "tests/support/FileReplacements.h"
#include "tests/support/MediaFixtures.h"

namespace {

using namespace playlist;
namespace fs = std::filesystem;
using testsupport::PlaylistWindowFixture;

class RowLengthsTest : public PlaylistWindowFixture {
  protected:
    // MP3s with ten seconds of zero bytes after their sound: the container's
    // figure is about ten seconds longer than the song.
    std::vector<platform::FolderItem> songsMeasuredShorter() {
        std::vector<platform::FolderItem> files;
        for (const auto& [name, seconds] :
             {std::pair{"a.mp3", 2.5}, {"b.mp3", 3.5}, {"c.mp3", 4.5}}) {
            const fs::path path = songs.path() / name;
            testsupport::encodeSong(path, testsupport::SongFormat::Mp3, seconds, 2, 44100, 440,
                                    {.xingHeader = false, .trailingZeroBytes = 160000});
            files.emplace_back(path);
        }
        return files;
    }
    static std::vector<std::string> lengths() {
        std::vector<std::string> cells;
        for (const Row& row : Rows()) cells.push_back(row[Column::Length]);
        return cells;
    }
    fs::path automatic() const { return support.dataHome() / "Practello" / "Playlist.prplaylist"; }
};

TEST_F(RowLengthsTest, ThreeLengthsArrivingGiveOneSave) {
    const std::vector<platform::FolderItem> files = songsMeasuredShorter();
    testsupport::FileReplacements saves(automatic());
    ASSERT_TRUE(saves.active());
    addFilesToPlaylist(files);
    EXPECT_EQ(saves.Count(), 1);  // the rows, with the containers' figures
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return lengthsPending() == 0; },
                                                std::chrono::seconds(60)));
    testsupport::ProcessEvents();
    EXPECT_EQ(lengths(), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(saves.Count(), 2);
    EXPECT_EQ(ParsePlaylist(automaticText()).rows, Rows());
}

// Stops the measuring as the first hand-over to the GUI thread is about to
// run: nothing else in the window hands anything over here (no song is
// loaded), so that is a measured length, posted before the stop.
class StopBeforeTheFirstHandOver : public QObject {
  public:
    StopBeforeTheFirstHandOver() { QCoreApplication::instance()->installEventFilter(this); }
    ~StopBeforeTheFirstHandOver() override {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    bool stopped = false;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::User && !stopped) {
            stopped = true;
            stopMeasuringLengths();
        }
        return false;
    }
};

TEST_F(RowLengthsTest, AStopWithALengthAlreadyPostedLeavesTheRowsEstimate) {
    const std::vector<platform::FolderItem> files = songsMeasuredShorter();
    addFilesToPlaylist(files);
    const std::string saved = automaticText();
    {
        StopBeforeTheFirstHandOver stop;
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return stop.stopped; },
                                                    std::chrono::seconds(60)));
        testsupport::ProcessEvents();
    }
    EXPECT_EQ(lengthsPending(), 0);
    EXPECT_EQ(lengths(), (std::vector<std::string>{"12", "13", "14"}));
    EXPECT_EQ(automaticText(), saved);
}

}  // namespace
