#include "platform/threads/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// On Linux the nice value is a property of each thread, addressed by its id.
void SetCurrentThreadNice(int nice) {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, nice);
}

}  // namespace

void LowerCurrentThreadPriority() {
    constexpr int kBackgroundNice = 10;
    SetCurrentThreadNice(kBackgroundNice);
}

void RaiseCurrentThreadPriority() {
    constexpr int kSoundNice = -11;
    SetCurrentThreadNice(kSoundNice);
}

void NormalCurrentThreadPriority() {
    // The process's id names its main thread; -1 is a valid nice value, so
    // errno tells a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (errno == 0) SetCurrentThreadNice(nice);
}

}  // namespace platform
