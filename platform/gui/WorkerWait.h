#pragma once
// A step that may take long (opening a song inside FFmpeg, which nothing
// cancels) run on a thread of its own while the GUI thread waits for it with
// its event loop running: the windows paint and answer the desktop, timers
// fire and queued calls run. The program's windows take no input meanwhile
// (no click, key, wheel or drop reaches them, and the pointer shows that the
// program is busy once the wait lasts), so that nothing the user does
// starts another step inside the one that waits; only the program's end
// comes through, by a window's closing or the Quit key. The end does not
// wait for the step: the wait ends with the event loop, and the step's
// thread is left to finish on its own. WaitInLoop is the same wait, with
// nothing held off, in a loop of the caller's (a task behind its progress
// dialog). GUI thread.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QEventLoop;

namespace platform {

// Runs work on a thread named threadName while the GUI thread waits in loop,
// which its caller may end too (as the program ends), with nothing held off: true once work has
// ended (what it threw is thrown here); false when the loop ended first, or would not run (the
// program ends), and the thread is left to finish alone, holding only what work owns.
bool WaitInLoop(QEventLoop& loop, const char* threadName, std::function<void()> work);

// Runs work on a thread named threadName and returns true once it has ended.
// False when the event loop was told to end first, or had been before the
// call (the program ends): the thread is then left to finish alone, so work
// must hold only what it owns, nothing of the caller's.
bool WaitForWorker(const char* threadName, std::function<void()> work);

// The same for work with a result: the result, or nothing when the wait
// ended first.
template <class Result>
std::optional<Result> ResultFromWorker(const char* threadName, std::function<Result()> work) {
    auto result = std::make_shared<std::optional<Result>>();
    if (!WaitForWorker(threadName, [result, work = std::move(work)] { *result = work(); })) {
        return std::nullopt;
    }
    return std::move(*result);
}

}  // namespace platform
