#pragma once
// Limits that bind the whole test process, root included (CI runs as root,
// where file permissions check nothing). Each holds while it lives and puts
// the old limit back when it goes. Take one on the test's own thread for as
// short a stretch as the test needs: the limit binds every thread.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// While it lives, the process can open at most spare further files (fewer
// where descriptors above the lowest free one are taken): the open after
// them fails with EMFILE. A sanitizer's own checks may need a descriptor
// too (UndefinedBehaviorSanitizer opens a pipe the first time it checks a call on a class): let the
// code under test run once before the limit.
class FewFreeDescriptors {
  public:
    explicit FewFreeDescriptors(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The lowest free descriptor: with the limit there, nothing opens.
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest >= 0) ::close(lowest);
        rlimit tight = saved_;
        tight.rlim_cur = lowest >= 0 ? static_cast<rlim_t>(lowest + spare) : 0;
        active_ = lowest >= 0 && ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~FewFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    FewFreeDescriptors(const FewFreeDescriptors&) = delete;
    FewFreeDescriptors& operator=(const FewFreeDescriptors&) = delete;

    // False when the limit could not be set: the test must not go on.
    bool active() const { return active_; }

  private:
    rlimit saved_{};
    bool active_ = false;
};

// While it lives, the process can open no further file: every open fails
// with EMFILE.
class NoFreeDescriptors : public FewFreeDescriptors {
  public:
    NoFreeDescriptors() : FewFreeDescriptors(0) {}
};

// While it lives, no file grows past the given size: a write beyond it fails
// with EFBIG, as on a full disk (SIGXFSZ, which would end the process, is
// ignored meanwhile).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test must not go on.
    bool active() const { return active_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

}  // namespace testsupport
