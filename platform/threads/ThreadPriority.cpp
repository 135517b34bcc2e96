#include "platform/threads/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerCurrentThreadPriority() {
    // On Linux the nice value is a property of each thread, addressed by its id.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    constexpr int kBackgroundNice = 10;
    (void)::setpriority(PRIO_PROCESS, tid, kBackgroundNice);
}

}  // namespace platform
