#include "platform/threads/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace platform
