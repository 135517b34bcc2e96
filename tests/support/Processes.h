#pragma once
// Process ids for tests of what a process leaves behind: one of a process
// that has ended, and a process that runs while the object lives.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

// The id of a child that has ended and been waited for: no process runs
// under it (until the system hands the id out again, far later).
inline pid_t GoneProcessId() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A child that sleeps while the object lives; ended and waited for with it.
class RunningProcess {
  public:
    RunningProcess() : pid_(::fork()) {
        if (pid_ == 0) {
            for (;;) ::pause();
        }
    }
    ~RunningProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    pid_t id() const { return pid_; }

  private:
    pid_t pid_;
};

}  // namespace testsupport
