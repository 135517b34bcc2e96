// The sound engine on a generated five-minute stereo 44.1 kHz MP3:
//  open_to_ready_ms        opening the song until it can be played at once
//                          (best of 3; the decode continues in the background)
//  cpu_vs_rubberband_qN    CPU per second of output at tempo 0.5 for each render
//                          quality, against Rubber Band alone with the same
//                          options on the same audio (best of 5 each, the two
//                          taking turns: a busy machine spreads single runs
//                          by 10 %; every quality after the same untimed
//                          warm-up of both)
//  cpu_vs_rubberband_transposed_qN  the same played 7 semitones up
//                          (player_ms_per_s_transposed_qN: its CPU
//                          milliseconds per second of output)
//  control_latency_ms      a pitch change to the first output at the new pitch:
//                          the render chain's delay (measured on the offline
//                          output, default quality 127) plus the sound buffered
//                          ahead of the device while playing live
//  loop_overshoot_ms       sound heard past the mark out in play-marks mode,
//                          with and without repeat, tempos 0.5 .. 2
//  loaded_rss_mb           resident memory with the song loaded and decoded
//  control_latency_overhead_ms  the worst over the five qualities of what a
//                          pitch change waits beyond the stretcher's own
//                          delay: what Rubber Band alone, fed the same way,
//                          takes to follow the change
//                          (stretcher_pitch_delay_ms_qN)
//  underruns_under_load    device buffers the sound did not reach in time
//                          with a CPU-bound process on every core beside
//                          the player: a song played live for 8 s at quality
//                          127, tempo and pitch changed every second, then
//                          at every quality a repeated 2-second section
//                          played transposed (+7, then -12 semitones) for
//                          3 s at 50 % and 3 s at 150 %
//                          (underruns_under_load_qN: the sections at one
//                          quality; underruns_idle: the same sections
//                          without the CPU-bound processes)
//  control_latency_over_start_delay_ms  the same against the stretcher's
//                          start delay at those options, as Rubber Band
//                          reports it (a pitch change takes longer than that
//                          to come through, even alone)
// Extra lines break some figures down: control_latency_ms_qN per quality,
// open_to_ready_ms_short for a 10-second song, rubberband_ms_per_s_qN,
// player_ms_per_s_qN.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFigures.h"
#include "platform/audio/EngineFormat.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/audio/StretcherQuality.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"
#include "platform/threads/FreedMemory.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::RssMb;

using platform::MoviePlayer;
using Clock = std::chrono::steady_clock;
using RB = RubberBand::RubberBandStretcher;

constexpr double kSongSeconds = 300;
constexpr double kToneHz = 440;
constexpr int kRate = platform::audio::kEngineRate;
constexpr int kQualities[] = {0, 32, 64, 96, 127};
constexpr int kCpuRuns = 5;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::shared_ptr<platform::Movie> Open(const std::filesystem::path& path, int quality) {
    return platform::Movie::Open(platform::FolderItem(path), quality);
}

void WaitDecoded(const MoviePlayer& player) {
    while (!player.IsFullyDecoded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

double OpenToReadyMs(const std::filesystem::path& path) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        MoviePlayer player;
        auto start = Clock::now();
        player.SetMovie(Open(path, 127));
        while (!player.IsReady()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// The player's offline render at tempo 0.5, transposed by `cents`, from a
// minute into the song.
class PlayerRender {
  public:
    PlayerRender(const std::filesystem::path& path, int quality, double cents)
        : player_(MoviePlayer::Output::Offline), movie_(Open(path, quality)) {
        player_.SetMovie(movie_);
        WaitDecoded(player_);
        player_.SetRate(0.5);
        movie_->SetPitchMBS(cents);
    }

    // CPU milliseconds per second of output, for one render of that long.
    double MsPerSecond(double outputSeconds) {
        player_.SetPosition(60);
        player_.Play();  // the first start also measures the stretcher's timing
        player_.RenderOffline(out_.data(), 4096);
        const auto frames = static_cast<std::size_t>(outputSeconds * kRate);
        const double start = ThreadCpuSeconds();
        for (std::size_t done = 0; done < frames; done += 4096)
            player_.RenderOffline(out_.data(), 4096);
        const double ms = (ThreadCpuSeconds() - start) * 1000 / outputSeconds;
        player_.Stop();
        return ms;
    }

  private:
    MoviePlayer player_;
    std::shared_ptr<platform::Movie> movie_;
    std::vector<float> out_ = std::vector<float>(4096 * 2);
};

// The same for Rubber Band alone, with the tier's options, fed and emptied
// the way the engine does (its requested input, 256-frame retrievals).
double RubberBandMsPerSecond(const std::vector<float>& left, const std::vector<float>& right,
                             int quality, double cents, double outputSeconds) {
    const auto options = RB::OptionProcessRealTime | RB::OptionThreadingNever |
                         platform::audio::StretcherQualityFor(quality).options;
    std::vector<float> outLeft(4096), outRight(4096);
    float* outs[2] = {outLeft.data(), outRight.data()};
    RB stretcher(kRate, 2, options, 2.0, std::exp2(cents / 1200));
    stretcher.setMaxProcessSize(4096);
    std::size_t fed = 0;
    double produced = 0;
    const double start = ThreadCpuSeconds();
    while (produced < outputSeconds * kRate) {
        while (stretcher.available() < 256) {
            std::size_t n = std::clamp<std::size_t>(stretcher.getSamplesRequired(), 64, 4096);
            const float* ins[2] = {left.data() + fed, right.data() + fed};
            stretcher.process(ins, n, false);
            fed += n;
        }
        produced += static_cast<double>(stretcher.retrieve(outs, 256));
    }
    return (ThreadCpuSeconds() - start) * 1000 / outputSeconds;
}

// A minute into the song, as planar floats at the engine rate.
void DecodeStretch(const std::filesystem::path& path, double seconds, std::vector<float>& left,
                   std::vector<float>& right) {
    auto decoder = platform::AudioDecoder::Open(path, 2, kRate);
    decoder->Seek(60);
    std::vector<float> buffer(4096 * 2);
    const auto wanted = static_cast<std::size_t>(seconds * kRate);
    while (left.size() < wanted) {
        std::size_t n = decoder->Read(buffer.data(), 4096);
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            left.push_back(buffer[2 * i]);
            right.push_back(buffer[2 * i + 1]);
        }
    }
}

// Player and Rubber Band alone at each quality, untransposed and 7 semitones
// up. Measured first, quality 0 once read 1.24 where the qualities after it
// with the same options read 1.02-1.04, though the player and Rubber Band run
// the same instructions at each of them (counted with callgrind): a cost of
// coming first, not of the quality. So every quality is measured after the
// same untimed warm-up, a player render and a Rubber Band run, and the runs
// of the two take turns, so that a load coming and going on a busy machine
// falls on both alike.
void CpuFigures(const std::filesystem::path& song) {
    std::vector<float> left, right;
    DecodeStretch(song, 20, left, right);
    const double outputSeconds = 15;  // tempo 0.5: 7.5 s of the song
    const double warmSeconds = 3;
    struct Transposition {
        double cents;
        const char* suffix;
    };
    for (const Transposition t : {Transposition{0, ""}, Transposition{700, "_transposed"}}) {
        for (int quality : kQualities) {
            PlayerRender render(song, quality, t.cents);
            (void)render.MsPerSecond(warmSeconds);
            (void)RubberBandMsPerSecond(left, right, quality, t.cents, warmSeconds);
            double player = 1e300, alone = 1e300;
            for (int run = 0; run < kCpuRuns; ++run) {
                player = std::min(player, render.MsPerSecond(outputSeconds));
                alone = std::min(
                    alone, RubberBandMsPerSecond(left, right, quality, t.cents, outputSeconds));
            }
            const std::string q = std::string(t.suffix) + "_q" + std::to_string(quality);
            bench::Print("player_ms_per_s" + q, player);
            bench::Print("rubberband_ms_per_s" + q, alone);
            bench::Print("cpu_vs_rubberband" + q, player / alone);
        }
    }
}

// Where a 440 Hz tone raised by 100 cents at changeAt is first heard raised:
// the positive zero crossing that starts the first of four periods clearly
// above the midpoint of 440 and 466 Hz. Negative when none is.
double FirstRaisedPeriod(const std::vector<float>& out, double changeAt) {
    const double midpoint = kToneHz * (1 + std::exp2(100.0 / 1200)) / 2;
    std::vector<double> crossings;
    for (std::size_t i = static_cast<std::size_t>(changeAt) - 2048; i + 1 < out.size(); ++i) {
        if (out[i] <= 0 && out[i + 1] > 0) crossings.push_back(i + out[i] / (out[i] - out[i + 1]));
    }
    for (std::size_t k = 1; k + 4 < crossings.size(); ++k) {
        bool changed = true;
        for (std::size_t j = k; j < k + 4; ++j) {
            changed = changed && kRate / (crossings[j] - crossings[j - 1]) > midpoint;
        }
        if (changed && crossings[k - 1] >= changeAt - 64) return crossings[k - 1];
    }
    return -1;
}

// Milliseconds from a pitch change (+100 cents) to the first output at the
// new pitch, on the offline output, less what was already rendered ahead.
double ChainPitchLatencyMs(const std::filesystem::path& path, int quality) {
    MoviePlayer player(MoviePlayer::Output::Offline);
    auto movie = Open(path, quality);
    player.SetMovie(movie);
    WaitDecoded(player);
    player.SetPosition(30);
    player.Play();
    std::vector<float> out;
    std::vector<float> block(256 * 2);
    auto render = [&] {
        player.RenderOffline(block.data(), 256);
        for (std::size_t i = 0; i < 256; ++i) out.push_back(block[2 * i]);
    };
    for (int i = 0; i < 200; ++i) render();
    const double changeAt = static_cast<double>(out.size());
    const double aheadFrames = player.BufferedSeconds() * kRate;
    movie->SetPitchMBS(100);
    for (int i = 0; i < 200; ++i) render();
    const double changed = FirstRaisedPeriod(out, changeAt);
    return changed < 0 ? -1 : (changed - changeAt - aheadFrames) * 1000 / kRate;
}

// Rubber Band alone with a quality's options, fed the tone and emptied the
// way the render chain does it: milliseconds from a pitch change (+100
// cents) to its first output at the new pitch. What the stretcher itself
// takes to follow a change.
double StretcherPitchDelayMs(int quality) {
    const auto options = RB::OptionProcessRealTime | RB::OptionThreadingNever |
                         platform::audio::StretcherQualityFor(quality).options;
    RB stretcher(kRate, 2, options, 1.0, 1.0);
    stretcher.setMaxProcessSize(4096);
    std::vector<float> in(4096), block(256), out;
    float* outs[2] = {block.data(), block.data()};
    std::size_t fed = 0;
    auto render = [&] {
        while (stretcher.available() < 256) {
            const std::size_t n = std::clamp<std::size_t>(stretcher.getSamplesRequired(), 64, 4096);
            for (std::size_t i = 0; i < n; ++i, ++fed) {
                in[i] = 0.5f *
                        static_cast<float>(std::sin(2 * std::numbers::pi * kToneHz * fed / kRate));
            }
            const float* ins[2] = {in.data(), in.data()};
            stretcher.process(ins, n, false);
        }
        stretcher.retrieve(outs, 256);
        out.insert(out.end(), block.begin(), block.end());
    };
    for (int i = 0; i < 200; ++i) render();
    const double changeAt = static_cast<double>(out.size());
    stretcher.setPitchScale(std::exp2(100.0 / 1200));
    for (int i = 0; i < 200; ++i) render();
    const double changed = FirstRaisedPeriod(out, changeAt);
    return changed < 0 ? -1 : (changed - changeAt) * 1000 / kRate;
}

// Rubber Band's own delay at a quality's options, in milliseconds: its start
// delay after the pitch change (+100 cents) the latency is measured with.
double StretcherDelayMs(int quality) {
    const auto options = RB::OptionProcessRealTime | RB::OptionThreadingNever |
                         platform::audio::StretcherQualityFor(quality).options;
    RB stretcher(kRate, 2, options, 1.0, std::exp2(100.0 / 1200));
    return static_cast<double>(stretcher.getStartDelay()) * 1000 / kRate;
}

// Seconds buffered ahead of what is heard, averaged over a second of live play.
double LiveBufferedMs(const std::filesystem::path& path) {
    MoviePlayer player;
    player.SetMovie(Open(path, 127));
    WaitDecoded(player);
    player.SetPosition(30);
    player.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double sum = 0;
    int samples = 0;
    for (auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end; ++samples) {
        sum += player.BufferedSeconds();
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    player.Stop();
    return sum / samples * 1000;
}

// The most sound (ms) heard past the mark out: without repeat the last
// sounding frame against the mark's frame; with repeat how far the position
// ever got past the mark.
double LoopOvershootMs(const std::filesystem::path& path) {
    double worst = 0;
    for (int quality : {127, 0}) {
        for (double tempo : {0.5, 1.0, 2.0}) {
            for (bool repeat : {false, true}) {
                MoviePlayer player(MoviePlayer::Output::Offline);
                player.SetMovie(Open(path, quality));
                WaitDecoded(player);
                const double in = 100.0, out = 101.5;
                player.SetSelStart(in);
                player.SetSelLength(out - in);
                player.SetPlaySelectionMBS(true);
                player.SetLoopSelection(repeat);
                player.SetRate(tempo);
                player.SetPosition(in);
                player.Play();
                std::vector<float> block(256 * 2);
                std::size_t frame = 0, lastSounding = 0;
                double furthest = 0;
                const double markFrame = (out - in) / tempo * kRate;
                while (frame < 2.5 * markFrame) {
                    player.RenderOffline(block.data(), 256);
                    for (std::size_t i = 0; i < 256; ++i, ++frame) {
                        if (block[2 * i] != 0 || block[2 * i + 1] != 0) lastSounding = frame + 1;
                    }
                    furthest = std::max(furthest, player.Position());
                }
                double overshoot = repeat ? (furthest - out) * 1000
                                          : (lastSounding - markFrame) / kRate * 1000 * tempo;
                worst = std::max(worst, overshoot);
            }
        }
    }
    return worst;
}

// Processes that keep one core each busy until they are let go.
class CpuHogs {
  public:
    explicit CpuHogs(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~CpuHogs() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }

  private:
    std::vector<pid_t> pids_;
};

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::uint64_t UnderrunsUnderLoad(const std::filesystem::path& path) {
    MoviePlayer player;
    auto movie = Open(path, 127);
    player.SetMovie(movie);
    WaitDecoded(player);
    player.SetPosition(30);
    CpuHogs hogs(Cores());
    const std::uint64_t before = player.Underruns();
    player.Play();
    const double tempos[] = {1.0, 0.5, 1.5, 0.8};
    const double cents[] = {0, 300, -500, 1200};
    for (int second = 0; second < 8; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        player.SetRate(tempos[second % 4]);
        movie->SetPitchMBS(cents[second % 4]);
    }
    const std::uint64_t underruns = player.Underruns() - before;
    player.Stop();
    return underruns;
}

// Device buffers missed while a repeated section (40 .. 42 s) plays live at
// a quality, transposed by +7 semitones and after 1.5 s by -12, for 3 s at
// each of 50 % and 150 %.
std::uint64_t UnderrunsInSection(const std::filesystem::path& path, int quality) {
    MoviePlayer player;
    auto movie = Open(path, quality);
    player.SetMovie(movie);
    WaitDecoded(player);
    player.SetSelStart(40);
    player.SetSelLength(2);
    player.SetPlaySelectionMBS(true);
    player.SetLoopSelection(true);
    std::uint64_t underruns = 0;
    for (double tempo : {0.5, 1.5}) {
        player.SetRate(tempo);
        movie->SetPitchMBS(700);
        player.SetPosition(40);
        const std::uint64_t before = player.Underruns();
        player.Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        movie->SetPitchMBS(-1200);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        underruns += player.Underruns() - before;
        player.Stop();
    }
    return underruns;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    QCoreApplication app(argc, argv);
    testsupport::TempFolder folder;
    const auto song = folder / "five-minutes.mp3";
    const auto shortSong = folder / "ten-seconds.mp3";
    testsupport::encodeSong(song, testsupport::SongFormat::Mp3, kSongSeconds, 2, kRate, kToneHz);
    testsupport::encodeSong(shortSong, testsupport::SongFormat::Mp3, 10, 2, kRate, kToneHz);

    bench::Print("open_to_ready_ms", OpenToReadyMs(song));
    bench::Print("open_to_ready_ms_short", OpenToReadyMs(shortSong));

    {
        MoviePlayer player;
        player.SetMovie(Open(song, 127));
        WaitDecoded(player);
        bench::Print("loaded_rss_mb", RssMb());
    }

    CpuFigures(song);

    const double liveMs = LiveBufferedMs(song);
    bench::Print("live_buffered_ms", liveMs);
    double worstOverhead = 0, worstOverStartDelay = 0;
    for (int quality : kQualities) {
        double latency = ChainPitchLatencyMs(song, quality) + liveMs;
        bench::Print("control_latency_ms_q" + std::to_string(quality), latency);
        const double ownDelay = StretcherPitchDelayMs(quality);
        bench::Print("stretcher_pitch_delay_ms_q" + std::to_string(quality), ownDelay);
        if (quality == 127) bench::Print("control_latency_ms", latency);
        worstOverhead = std::max(worstOverhead, latency - ownDelay);
        worstOverStartDelay = std::max(worstOverStartDelay, latency - StretcherDelayMs(quality));
    }
    bench::Print("control_latency_overhead_ms", worstOverhead);
    bench::Print("control_latency_over_start_delay_ms", worstOverStartDelay);
    bench::Print("loop_overshoot_ms", LoopOvershootMs(song));
    std::uint64_t idle = 0;
    for (int quality : kQualities) idle += UnderrunsInSection(song, quality);
    bench::Print("underruns_idle", static_cast<double>(idle));
    std::uint64_t underLoad = UnderrunsUnderLoad(song);
    {
        CpuHogs hogs(Cores());
        for (int quality : kQualities) {
            const std::uint64_t underruns = UnderrunsInSection(song, quality);
            bench::Print("underruns_under_load_q" + std::to_string(quality),
                         static_cast<double>(underruns));
            underLoad += underruns;
        }
    }
    bench::Print("underruns_under_load", static_cast<double>(underLoad));
    return 0;
}
