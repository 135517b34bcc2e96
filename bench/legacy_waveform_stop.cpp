// How soon the legacy waveform creation stops once it is told to (the
// program's end tells it so), on a 2-hour stereo MP3 (a minute's tone
// repeated): the creation's worker checks between its reads of the song, so
// a read is the longest it can go on.
//  legacy_first_read_ms    the worker's first read, which opens the file
//                          as well (a cancel then waits for it)
//  legacy_stop_longest_ms  from a cancel to the worker's end, the longest
//                          of the cancels at a quarter, a half and three
//                          quarters of the song
//  legacy_creation_2h_s    the whole creation, not cancelled

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench/BenchFigures.h"
#include "engine/Trainer.h"
#include "engine/WaveformCanvas.h"
#include "platform/gui/LongTask.h"
#include "platform/media/Movie.h"
#include "platform/threads/FreedMemory.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPieceSeconds = 60;
constexpr int kPieces = 120;  // two hours
constexpr double kCancelPoints[] = {0.25, 0.5, 0.75};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class BenchProgress : public platform::TaskProgress {
  public:
    void SetFraction(double done) override {
        if (!firstRead_) firstRead_ = Clock::now();
        fraction_.store(done);
    }
    bool Cancelled() const override { return cancelled_.load(); }
    void cancel() { cancelled_.store(true); }
    double fraction() const { return fraction_.load(); }
    std::optional<Clock::time_point> firstRead() const { return firstRead_; }

  private:
    std::atomic<double> fraction_{0};
    std::atomic<bool> cancelled_{false};
    std::optional<Clock::time_point> firstRead_;  // the worker's only
};

// Runs the creation's task on a worker as the dialog's runner does and
// cancels it once it has read `at` of the song (never, without one).
class CancellingAtRunner : public platform::LongTaskRunner {
  public:
    explicit CancellingAtRunner(std::optional<double> at) : at_(at) {}

    bool Run(const std::string&, bool, std::function<void(platform::TaskProgress&)> task) override {
        BenchProgress progress;
        std::atomic<bool> ended{false};
        started = Clock::now();
        std::thread worker([&] {
            task(progress);
            endedAt = Clock::now();
            ended = true;
        });
        if (at_) {
            while (!ended && progress.fraction() < *at_)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            cancelledAt = Clock::now();
            progress.cancel();
        }
        worker.join();
        firstRead = progress.firstRead();
        return true;
    }

    Clock::time_point started;
    std::optional<Clock::time_point> firstRead;
    std::optional<Clock::time_point> cancelledAt;
    Clock::time_point endedAt;

  private:
    std::optional<double> at_;
};

// One creation of the song's waveform on a fresh strip with runner.
bool Create(const std::shared_ptr<platform::Movie>& movie, CancellingAtRunner& runner) {
    WaveformCanvas strip;
    strip.setTaskRunner(&runner);
    return strip.GetWave(1, 0, -1, movie, true);
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);  // the strip is a widget
    testsupport::TempFolder folder;
    const auto piece = folder / "piece.mp3";
    const auto song = folder / "two-hours.mp3";
    testsupport::encodeSong(piece, testsupport::SongFormat::Mp3, kPieceSeconds, 2, 44100, 440);
    testsupport::repeatSong(piece, song, kPieces);
    const std::shared_ptr<platform::Movie> movie =
        platform::Movie::Open(platform::FolderItem(song));
    if (!movie) {
        std::fprintf(stderr, "legacy_waveform_stop: the song could not be opened\n");
        return 1;
    }
    Trainer::boolUseCachePic = false;

    CancellingAtRunner whole(std::nullopt);
    if (!Create(movie, whole) || !whole.firstRead) {
        std::fprintf(stderr, "legacy_waveform_stop: the creation failed\n");
        return 1;
    }
    bench::Print("legacy_first_read_ms", Ms(*whole.firstRead - whole.started));
    double longest = 0;
    for (double at : kCancelPoints) {
        CancellingAtRunner cancelling(at);
        Create(movie, cancelling);
        longest = std::max(longest, Ms(cancelling.endedAt - *cancelling.cancelledAt));
    }
    bench::Print("legacy_stop_longest_ms", longest);
    bench::Print("legacy_creation_2h_s", Ms(whole.endedAt - whole.started) / 1000);
    return 0;
}
