// A play far into a long song against one at its start, as a user makes them
// in the real main window (offscreen, the dummy sound device): the song
// opened, 1 s later a click on the waveform, then Space, and the time until
// the playhead moves (its sound is heard):
//  far_play_2h_mp3_extra_ms  how much longer a play at 95 % of a 2-hour MP3
//                            waits than one at 1 % (the median of 3 of each,
//                            each on a song just opened)
//  far_play_2h_m4a_extra_ms  the same for a 2-hour AAC song in MP4
//  far_play_2h_noisy_m4a_extra_ms  the same for one whose encoder coded part
//                            of its sound as noise (which a decoder draws
//                            afresh from where it starts)
// Extra lines give each median (far_play_2h_mp3_at_1_ms ...), and the same
// figures for plays made as soon as the song opened
// (far_play_2h_mp3_at_once_extra_ms ...).

#include <QApplication>
#include <QWidget>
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
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WidgetInput.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(120);
constexpr auto kAfterOpen = std::chrono::seconds(1);
constexpr int kTries = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump(Clock::duration time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The song opened afresh, after a while a click at the fraction of the
// waveform and Space: ms until the playhead moves.
double PlayMs(frmMainWindow& window, const std::filesystem::path& song, double at,
              Clock::duration afterOpen) {
    Trainer::fileInputFile = platform::FolderItem(song);
    window.doLoad();
    Pump(afterOpen);
    QWidget& strip = *window.WaveformCanvas1->widget();
    const QPoint point(static_cast<int>(at * strip.width()), strip.height() / 2);
    testsupport::Press(strip, point);
    testsupport::Release(strip, point);
    platform::MoviePlayer& player = window.MoviePlayer1->player();
    const double from = player.Position();
    const auto start = Clock::now();
    testsupport::TypeKey(window, Qt::Key_Space, " ");
    const auto limit = start + kLimit;
    while (player.Position() <= from && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double ms = Ms(Clock::now() - start);
    window.doPause();
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    testsupport::TempFolder folder;
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    // Five minutes of each, copied 24 times over: a 2-hour song whose packets
    // and their times are those of one long encoding.
    struct Song {
        const char* name;
        testsupport::SongFormat format;
        bool noisy = false;
    };
    const Song songs[] = {{"mp3", testsupport::SongFormat::Mp3},
                          {"m4a", testsupport::SongFormat::M4a},
                          {"noisy_m4a", testsupport::SongFormat::M4a, true}};
    Trainer::setStartValues();
    auto* window = new frmMainWindow;
    window->Construct();
    window->show();
    for (const Song& s : songs) {
        const std::string extension = testsupport::extensionFor(s.format);
        const auto part = folder / (std::string("five-minutes-") + s.name + "." + extension);
        const auto song = folder / (std::string("two-hours-") + s.name + "." + extension);
        if (s.noisy) {
            testsupport::encodeNoisySong(part, s.format, 300);
        } else {
            testsupport::encodeSong(part, s.format, 300, 2, 44100, 440, {.bitRate = 192000});
        }
        testsupport::repeatSong(part, song, 24);
        for (const bool atOnce : {false, true}) {
            const Clock::duration afterOpen = atOnce ? Clock::duration{} : kAfterOpen;
            std::vector<double> nearStart, farIn;
            for (int i = 0; i < kTries; ++i) {
                nearStart.push_back(PlayMs(*window, song, 0.01, afterOpen));
                farIn.push_back(PlayMs(*window, song, 0.95, afterOpen));
            }
            const std::string prefix =
                std::string("far_play_2h_") + s.name + (atOnce ? "_at_once" : "");
            bench::Print(prefix + "_at_1_ms", Median(nearStart));
            bench::Print(prefix + "_at_95_ms", Median(farIn));
            bench::Print(prefix + "_extra_ms", Median(farIn) - Median(nearStart));
        }
    }
    window->close();
    delete window;
    return 0;
}
