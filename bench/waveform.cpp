// How long a five-minute stereo MP3 takes until its waveform picture is ready
// (opened, measured, read by several decoders, columns drawn), on a
// low-priority thread as in the program, against FFmpeg's own command-line
// decoder on the same file: ffmpeg -threads 1 -i FILE -f null -.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/WaveformExtraction.h"
#include "engine/WaveformLoader.h"
#include "platform/threads/FreedMemory.h"
#include "platform/threads/ThreadPriority.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSongSeconds = 300;
constexpr int kRuns = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The waveform of the song as a background build makes it; true when complete.
bool BuildWaveform(const std::filesystem::path& song, const std::filesystem::path& scratch) {
    wave::WaveBuildRequest request;
    request.file = platform::FolderItem(song);
    request.generation = 1;
    request.scratchFolder = platform::FolderItem(scratch);
    request.decoders = wave::defaultWaveDecoders();
    bool complete = false;
    std::thread build([&] {
        platform::LowerCurrentThreadPriority();
        auto result =
            Trainer::getWaveForm(request, wave::programWaveformMedia(), [] { return true; });
        complete = result.outcome == wave::WaveOutcome::Complete;
    });
    build.join();
    return complete;
}

}  // namespace

int main() {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    testsupport::TempFolder folder;
    const auto song = folder / "song.mp3";
    testsupport::encodeSong(song, testsupport::SongFormat::Mp3, kSongSeconds, 2, 44100, 440);

    // Side by side: one of each in turn, the best of each kept.
    double ours = 1e300;
    double theirs = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        if (!BuildWaveform(song, folder.path())) {
            std::fprintf(stderr, "waveform: the song's waveform could not be built\n");
            return 1;
        }
        ours = std::min(ours, Seconds(Clock::now() - start));
        start = Clock::now();
        if (!testsupport::DecodeWithFfmpegTool(song)) {
            std::fprintf(stderr, "waveform: ffmpeg could not decode the song\n");
            return 1;
        }
        theirs = std::min(theirs, Seconds(Clock::now() - start));
    }
    std::printf("waveform_mp3_seconds: %.3f\n", ours);
    std::printf("ffmpeg_mp3_seconds: %.3f\n", theirs);
    std::printf("waveform_decoders: %d\n", wave::defaultWaveDecoders());
    std::printf("waveform_vs_ffmpeg_mp3: %.3f\n", ours / theirs);
    return 0;
}
