#include "platform/threads/ProcessEnd.h"

#include <pthread.h>
#include <unistd.h>

#include <thread>

namespace platform {

void EndProcessWithin(std::chrono::milliseconds limit, int status) {
    // A thread of its own, left to itself: the process's end takes it along
    // when it comes first.
    std::thread([limit, status] {
        ::pthread_setname_np(::pthread_self(), "program end");
        std::this_thread::sleep_for(limit);
        ::_exit(status);
    }).detach();
}

}  // namespace platform
