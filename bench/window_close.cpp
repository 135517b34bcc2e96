// The program's end after its main window closes with a long song loaded:
//  close_2h_loaded_ms  from the close event to the end of the process (as
//                      its parent sees it end), the program started as the
//                      real one starts with a 2-hour WAV to open, the song
//                      wholly decoded and its waveform done
//
// The bench runs itself a second time as that program, which reports the
// moment of the close on its standard output; the first run waits for its end.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchFigures.h"
#include "engine/Trainer.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiApplication.h"
#include "platform/threads/FreedMemory.h"
#include "playback/MainWindowWaveform.h"
#include "shell/DefaultView.h"
#include "shell/LiveAppTargets.h"
#include "shell/Startup.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kProgramRun = "--as-program";
constexpr const char* kClosedAt = "closed_at_ns:";
constexpr auto kPollPeriod = std::chrono::milliseconds(20);

std::int64_t Nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The song loaded, wholly decoded, its waveform in the strip and the cache.
bool SongSettled() {
    if (!frmMainBuilt() || !Trainer::boolTrackLoaded || Trainer::fileHash.empty()) return false;
    frmMainWindow* window = frmMain();
    return window->MoviePlayer1->player().IsFullyDecoded() &&
           waveformOf(*window).buildsRunning() == 0 &&
           wave::completePictureKey == Trainer::fileHash;
}

// The program as its entry point runs it, with the song on its command line;
// the main window closes once the song has settled.
int RunProgram(int argc, char** argv, const char* song) {
    platform::GuiApplication app(argc, argv);
    // A message box (the dummy output is no sound device) would wait for a
    // click: its text goes to standard error instead.
    platform::dialogHooks().msgBox = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    LiveAppTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.documents.emplace_back(song);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (!SongSettled()) return;
        poll.stop();
        std::printf("%s %lld\n", kClosedAt, static_cast<long long>(Nanoseconds(Clock::now())));
        std::fflush(stdout);
        frmMain()->close();
    });
    poll.start(kPollPeriod);
    return shell::RunPlayer(steps);
}

// Runs the program on song and answers the milliseconds from its close to
// its end; a negative figure when it reported no close.
double CloseToEndMs(const char* self, const std::string& song) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string programFlag = kProgramRun;
    std::string songArg = song;
    std::string selfArg = self;
    char* args[] = {selfArg.data(), programFlag.data(), songArg.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    // The one line the program writes; the pipe ends with the process.
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos) break;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::int64_t ended = Nanoseconds(Clock::now());
    ::close(out[0]);
    const std::size_t at = text.find(kClosedAt);
    if (at == std::string::npos) return -1;
    const long long closed = std::atoll(text.c_str() + at + std::strlen(kClosedAt));
    return static_cast<double>(ended - closed) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnFreedMemoryPromptly();  // as the program starts
    if (argc == 3 && std::strcmp(argv[1], kProgramRun) == 0) {
        int programArgc = 1;
        return RunProgram(programArgc, argv, argv[2]);
    }
    testsupport::TempFolder folder;
    // The program's support folder and waveform cache live in the temporary
    // folder.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto song = folder / "two-hours.wav";
    testsupport::encodeSong(song, testsupport::SongFormat::Wav, 2 * 3600, 2, 44100, 440);
    bench::Print("close_2h_loaded_ms", CloseToEndMs("/proc/self/exe", song.string()));
    return 0;
}
