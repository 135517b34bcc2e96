// The player and the waveform on long songs, and the wait for a moving
// playhead:
//  peak_anon_mb_2h      the highest anonymous resident memory (RssAnon,
//                       sampled every 50 ms) while a 2-hour song, an MP3 and
//                       then a WAV, is loaded, its waveform built and it
//                       plays a few seconds at each end, forwards and
//                       backwards, on the dummy device
//  waveform_2h_seconds  the slower of the two songs' waveform builds (each
//                       the best of 3 while the player decodes the song)
//  open_to_playhead_ms  from opening a 5-minute MP3 to the first moving
//                       position on the dummy device (best of 3)
// Extra lines give each song's figures (peak_anon_mb_2h_mp3 ...).

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/BenchFigures.h"
#include "engine/WaveformExtraction.h"
#include "engine/WaveformLoader.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/media/Movie.h"
#include "platform/threads/FreedMemory.h"
#include "platform/threads/ThreadPriority.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::RssAnonMb;

using Clock = std::chrono::steady_clock;
using platform::MoviePlayer;

constexpr double kLongSeconds = 2 * 3600;
constexpr double kShortSeconds = 300;
constexpr auto kSamplePeriod = std::chrono::milliseconds(50);
// Waveform builds of each long song, of which the fastest counts: a build
// takes well under a second, and another process's moment on the machine
// would otherwise decide the figure.
constexpr int kWaveformBuilds = 3;

// Samples RssAnon on its own thread while it lives; the highest reading.
class PeakSampler {
  public:
    PeakSampler()
        : thread_([this] {
              while (!stop_.load()) {
                  peak_ = std::max(peak_.load(), RssAnonMb());
                  std::this_thread::sleep_for(kSamplePeriod);
              }
          }) {}
    ~PeakSampler() { Stop(); }
    double Stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
        return peak_.load();
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

void Pump(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

double BuildWaveformSeconds(const std::filesystem::path& song,
                            const std::filesystem::path& scratch) {
    wave::WaveBuildRequest request;
    request.file = platform::FolderItem(song);
    request.generation = 1;
    request.scratchFolder = platform::FolderItem(scratch);
    request.decoders = wave::defaultWaveDecoders();
    const auto start = Clock::now();
    std::thread build([&] {
        platform::LowerCurrentThreadPriority();
        (void)Trainer::getWaveForm(request, wave::programWaveformMedia(), [] { return true; });
    });
    build.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct LongSongFigures {
    double peakAnonMb = 0;
    double waveformSeconds = 0;
};

// The song loaded, its waveform built while it decodes, then a few seconds
// played at each end in each direction.
LongSongFigures LongSong(const std::filesystem::path& song, const std::filesystem::path& scratch) {
    LongSongFigures figures;
    PeakSampler sampler;
    {
        MoviePlayer player;
        player.SetMovie(platform::Movie::Open(platform::FolderItem(song), 0));
        figures.waveformSeconds = 1e300;
        for (int build = 0; build < kWaveformBuilds; ++build) {
            figures.waveformSeconds =
                std::min(figures.waveformSeconds, BuildWaveformSeconds(song, scratch));
        }
        while (!player.IsFullyDecoded()) Pump(std::chrono::milliseconds(50));
        const double end = player.Duration();
        for (double rate : {1.0, -1.0}) {
            for (double at : {3.0, end - 3.0}) {
                player.SetRate(rate);
                player.SetPosition(at);
                player.Play();
                Pump(std::chrono::milliseconds(2000));
                player.Stop();
            }
        }
    }
    figures.peakAnonMb = sampler.Stop();
    return figures;
}

// The song just written goes to the disk before anything is timed, rather
// than in the background while a build is.
void FlushToDisk(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

double OpenToPlayheadMs(const std::filesystem::path& song) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        MoviePlayer player;
        const auto start = Clock::now();
        player.SetMovie(platform::Movie::Open(platform::FolderItem(song)));
        while (!player.IsReady()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        player.Play();
        while (player.Position() <= 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        player.Stop();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    QCoreApplication app(argc, argv);
    testsupport::TempFolder folder;
    const auto shortSong = folder / "five-minutes.mp3";
    testsupport::encodeSong(shortSong, testsupport::SongFormat::Mp3, kShortSeconds, 2, 44100, 440);
    bench::Print("open_to_playhead_ms", OpenToPlayheadMs(shortSong));

    double peak = 0, slowest = 0;
    for (auto format : {testsupport::SongFormat::Mp3, testsupport::SongFormat::Wav}) {
        const std::string extension = testsupport::extensionFor(format);
        const auto song = folder / ("two-hours." + extension);
        testsupport::encodeSong(song, format, kLongSeconds, 2, 44100, 440);
        FlushToDisk(song);
        const LongSongFigures figures = LongSong(song, folder.path());
        std::filesystem::remove(song);
        bench::Print("peak_anon_mb_2h_" + extension, figures.peakAnonMb);
        bench::Print("waveform_2h_seconds_" + extension, figures.waveformSeconds);
        peak = std::max(peak, figures.peakAnonMb);
        slowest = std::max(slowest, figures.waveformSeconds);
    }
    bench::Print("peak_anon_mb_2h", peak);
    bench::Print("waveform_2h_seconds", slowest);
    return 0;
}
