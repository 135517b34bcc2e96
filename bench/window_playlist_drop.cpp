// The main window's answers while many songs are dropped on the playlist (a
// real frmMainWindow offscreen, the songs added as a drop over the list adds
// them):
//  playlist_drop_30_window_blocked_ms  the longest stretch the GUI thread
//                                      stays away from its event loop from
//                                      the drop until every row holds its
//                                      measured length, for 30 five-minute
//                                      MP3s without a frame-count header
//  playlist_stop_measuring_ms          from the window's close asking the
//                                      rows' measurements to end (30 more
//                                      songs just added) until they have

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/threads/FreedMemory.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(120);
constexpr int kSongs = 30;
constexpr double kSongSeconds = 300;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    testsupport::TempFolder folder;
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto first = folder / "song-00.mp3";
    testsupport::encodeSong(first, testsupport::SongFormat::Mp3, kSongSeconds, 2, 44100, 440,
                            {.xingHeader = false});
    std::vector<platform::FolderItem> songs{platform::FolderItem(first)};
    for (int i = 1; i < kSongs; ++i) {
        const auto copy = folder / ("song-" + std::to_string(100 + i).substr(1) + ".mp3");
        std::filesystem::copy_file(first, copy);
        songs.emplace_back(copy);
    }

    Trainer::setStartValues();
    auto* window = new frmMainWindow;
    window->Construct();

    // The window's own start settles first.
    const auto settled = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settled) QCoreApplication::processEvents();

    // A drop adds its rows in one call on the GUI thread.
    auto start = Clock::now();
    playlist::addFilesToPlaylist(songs);
    double longest = Ms(Clock::now() - start);
    const auto limit = Clock::now() + kLimit;
    while (playlist::lengthsPending() > 0 && Clock::now() < limit) {
        start = Clock::now();
        QCoreApplication::processEvents();
        longest = std::max(longest, Ms(Clock::now() - start));
    }
    bench::Print("playlist_drop_30_window_blocked_ms", longest);

    playlist::addFilesToPlaylist(songs);
    start = Clock::now();
    playlist::stopMeasuringLengths();
    bench::Print("playlist_stop_measuring_ms", Ms(Clock::now() - start));
    window->close();
    delete window;
    return 0;
}
