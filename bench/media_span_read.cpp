// How long the movie layer takes to read a whole five-minute song in
// 10-second spans (as the waveform reads it), against FFmpeg's own command-line
// decoder on the same file: ffmpeg -threads 1 -i FILE -f null -.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/media/Movie.h"
#include "platform/threads/FreedMemory.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSongSeconds = 300;
constexpr int kRuns = 3;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Opens the song and reads all of it in 10-second spans of stereo 16-bit
// 44.1 kHz sound; the seconds of sound read.
double ReadInSpans(const std::filesystem::path& path) {
    auto movie = platform::Movie::Open(platform::FolderItem(path));
    if (!movie) return -1;
    double t = 0;
    while (auto span = movie->SoundRawDataMBS(t, 10.0, 2, 16, 44100)) {
        t += static_cast<double>(span->size()) / 2 / 44100;
    }
    return t;
}

template <class F>
double BestOf(F&& run) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        if (!run()) return -1;
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main() {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    testsupport::TempFolder folder;
    struct {
        const char* name;
        testsupport::SongFormat format;
    } songs[] = {{"mp3", testsupport::SongFormat::Mp3}, {"aac", testsupport::SongFormat::M4a}};
    int failures = 0;
    for (const auto& song : songs) {
        auto path = folder / (std::string("song.") + testsupport::extensionFor(song.format));
        testsupport::encodeSong(path, song.format, kSongSeconds, 2, 44100, 440);
        double ours = BestOf([&] { return ReadInSpans(path) > kSongSeconds - 1; });
        double theirs = BestOf([&] { return testsupport::DecodeWithFfmpegTool(path); });
        if (ours < 0 || theirs <= 0) {
            std::fprintf(stderr, "media_span_read: the %s song could not be read\n", song.name);
            ++failures;
            continue;
        }
        std::printf("span_read_%s_seconds: %.3f\n", song.name, ours);
        std::printf("ffmpeg_%s_seconds: %.3f\n", song.name, theirs);
        std::printf("span_read_vs_ffmpeg_%s: %.3f\n", song.name, ours / theirs);
    }
    return failures ? 1 : 0;
}
