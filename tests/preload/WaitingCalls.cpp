// Preloaded (LD_PRELOAD) into a program that a test starts, when the test
// needs some of the program's calls to wait as a user's machine may make
// them wait: a worker's opening of a song that never returns (inside a call
// of FFmpeg's that nothing stops), or a save that waits until the test lets
// it go. Nothing is built into the program for it: these calls reach the
// libraries through this one. What waits is named in the program's
// environment, read once as the library loads and taken out of it then, so
// that a program the program starts runs as usual:
//   PRACTELLO_TEST_WORKERS_OPENINGS_WAIT (any value): each opening of a song
//     in FFmpeg on a worker waits for good, but the load's own (on its thread
//     "song open", which the window waits for as for the main thread's); the
//     first says "a worker waits for good" on the error stream.
//   PRACTELLO_TEST_SAVE_WAITS (a path) with PRACTELLO_TEST_SAVE_GOES (a
//     file): the rename onto that path (the last step of a save) says "the
//     save waits" on the error stream, and waits until the file exists.
// Kept in the environment, for the programs it starts as well:
//   PRACTELLO_TEST_OPENINGS_LOG (a file): each opening of a song by its name
//     adds a line "<process id> <name>" to the file.
// Any thread of the program that makes the call.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace std::chrono_literals;

constexpr char kWorkerWaits[] = "a worker waits for good\n";
constexpr char kSaveWaits[] = "the save waits\n";
// The thread a load opens its song on (playback/SongLoading.cpp).
constexpr char kLoadsOpening[] = "song open";
// How often a waiting save looks for the file that lets it go.
constexpr auto kSaveLooks = 5ms;

struct Waits {
    bool workersOpenings = false;
    std::string save;
    std::string saveGoes;
    std::string openingsLog;
};

std::string Take(const char* name) {
    const char* value = std::getenv(name);
    std::string taken = value ? value : "";
    ::unsetenv(name);
    return taken;
}

Waits ReadWaits() {
    Waits waits;
    waits.workersOpenings = !Take("PRACTELLO_TEST_WORKERS_OPENINGS_WAIT").empty();
    waits.save = Take("PRACTELLO_TEST_SAVE_WAITS");
    waits.saveGoes = Take("PRACTELLO_TEST_SAVE_GOES");
    if (const char* log = std::getenv("PRACTELLO_TEST_OPENINGS_LOG")) waits.openingsLog = log;
    return waits;
}

const Waits waits = ReadWaits();

void Say(const char* text, std::size_t length) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    static_cast<void>(written);
}

void LogOpening(const char* name) {
    if (waits.openingsLog.empty() || !name || !*name) return;
    const std::string line = std::to_string(::getpid()) + " " + name + "\n";
    const int log =
        ::open(waits.openingsLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0) return;
    const ssize_t written = ::write(log, line.data(), line.size());
    static_cast<void>(written);
    ::close(log);
}

// Whether this thread is a worker whose openings wait.
bool IsWaitingWorker() {
    if (::gettid() == ::getpid()) return false;
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return std::string(name) != kLoadsOpening;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int avformat_open_input(AVFormatContext** context, const char* url,
                                   const AVInputFormat* format, AVDictionary** options) {
    LogOpening(url);
    if (waits.workersOpenings && IsWaitingWorker()) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) Say(kWorkerWaits, sizeof kWorkerWaits - 1);
        for (;;) std::this_thread::sleep_for(1h);
    }
    using Open = int (*)(AVFormatContext**, const char*, const AVInputFormat*, AVDictionary**);
    static const Open open = Next<Open>("avformat_open_input");
    return open(context, url, format, options);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    if (!waits.save.empty() && to && waits.save == to) {
        Say(kSaveWaits, sizeof kSaveWaits - 1);
        while (::access(waits.saveGoes.c_str(), F_OK) != 0) std::this_thread::sleep_for(kSaveLooks);
    }
    using Rename = int (*)(const char*, const char*);
    static const Rename next = Next<Rename>("rename");
    return next(from, to);
}
