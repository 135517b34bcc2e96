// The main window's answers while long songs open and while it closes (a
// real frmMainWindow offscreen, its songs opened through doLoad):
//  open_2h_mp3_window_blocked_ms    the longest stretch the GUI thread stays
//                                   away from its event loop (or the loop
//                                   the load runs while its song opens)
//                                   between the file's choice and a moving
//                                   playhead, for a 2-hour MP3 without a
//                                   frame-count header
//  open_2h_mp3_xing_window_blocked_ms  the same for a 2-hour MP3 with one
//  open_2h_m4a_window_blocked_ms    the same for a 2-hour AAC song in MP4
//  open_2h_fragmented_mp4_window_blocked_ms  the same for that song in a
//                                   fragmented MP4 (fragments of 2 s, each
//                                   with its index, after the movie header)
//  open_5min_mp3_window_blocked_ms  the same for a 5-minute MP3
//  close_during_build_ms            from the close event to the window's end
//                                   (workers ended) while the 2-hour song's
//                                   waveform is being built

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/BenchFigures.h"
#include "engine/Trainer.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/threads/FreedMemory.h"
#include "playback/MainWindowWaveform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(120);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs one turn of the event loop and says how long the GUI thread was away.
// As the program's own loop, it deletes what was let go (a meter's driver
// and the song it holds, once stopped): the song goes when the next load
// lets go of it, not at the bench's end.
double Turn() {
    const auto start = Clock::now();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Ms(Clock::now() - start);
}

// The longest stretch the GUI thread stays away from its event loop while
// step runs: a timer of no interval fires at every turn of whichever loop
// runs, a nested one (the load's, while its song opens on a worker) too.
double LongestAwayMs(const std::function<void()>& step) {
    double longest = 0;
    auto last = Clock::now();
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, Ms(now - last));
        last = now;
    });
    turn.start(0);
    step();
    return std::max(longest, Ms(Clock::now() - last));
}

// The file chosen, then Play at once, as a user presses space: the longest
// single stretch until the playhead moves.
double OpenBlockedMs(frmMainWindow& window, const std::filesystem::path& song) {
    Trainer::fileInputFile = platform::FolderItem(song);
    double longest = LongestAwayMs([&] { window.doLoad(); });
    auto start = Clock::now();
    window.doPlay();
    longest = std::max(longest, Ms(Clock::now() - start));
    platform::MoviePlayer& player = window.MoviePlayer1->player();
    const auto limit = Clock::now() + kLimit;
    while (player.Position() <= 0 && Clock::now() < limit) longest = std::max(longest, Turn());
    window.doPause();
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    testsupport::TempFolder folder;
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto shortSong = folder / "five-minutes.mp3";
    const auto longSong = folder / "two-hours.mp3";
    const auto longXingSong = folder / "two-hours-xing.mp3";
    const auto longM4aSong = folder / "two-hours.m4a";
    const auto longFragmentedSong = folder / "two-hours-fragmented.m4a";
    testsupport::encodeSong(shortSong, testsupport::SongFormat::Mp3, 300, 2, 44100, 440,
                            {.xingHeader = false});
    testsupport::encodeSong(longSong, testsupport::SongFormat::Mp3, 2 * 3600, 2, 44100, 440,
                            {.xingHeader = false});
    testsupport::encodeSong(longXingSong, testsupport::SongFormat::Mp3, 2 * 3600, 2, 44100, 440);
    // Mono, so that it encodes twice as fast: its index, one entry for every
    // 1024 samples, is as long as a stereo song's.
    testsupport::encodeSong(longM4aSong, testsupport::SongFormat::M4a, 2 * 3600, 1, 44100, 440);
    testsupport::repeatSong(longM4aSong, longFragmentedSong, 1,
                            testsupport::kShortFragmentsMp4Options);

    Trainer::setStartValues();
    auto* window = new frmMainWindow;
    window->Construct();
    bench::Print("open_5min_mp3_window_blocked_ms", OpenBlockedMs(*window, shortSong));
    bench::Print("open_2h_mp3_window_blocked_ms", OpenBlockedMs(*window, longSong));
    bench::Print("open_2h_mp3_xing_window_blocked_ms", OpenBlockedMs(*window, longXingSong));
    bench::Print("open_2h_m4a_window_blocked_ms", OpenBlockedMs(*window, longM4aSong));
    bench::Print("open_2h_fragmented_mp4_window_blocked_ms",
                 OpenBlockedMs(*window, longFragmentedSong));

    // A fresh load of the long song, so that its waveform is being built.
    Trainer::fileInputFile = platform::FolderItem(longSong);
    window->doLoad();
    const auto limit = Clock::now() + kLimit;
    while (waveformOf(*window).buildsComputing() == 0 && Clock::now() < limit) Turn();
    const auto intoTheBuild = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < intoTheBuild) Turn();
    const auto start = Clock::now();
    window->close();
    delete window;
    bench::Print("close_during_build_ms", Ms(Clock::now() - start));
    return 0;
}
