#pragma once
// Limits that bind the whole test process, root included (CI runs as root,
// where file permissions check nothing). Each holds while it lives and puts
// the old limit back when it goes. Take one on the test's own thread for as
// short a stretch as the test needs: the limit binds every thread.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

// While it lives, the process can open at most spare further files: the
// open after them fails with EMFILE. The spare ones are the lowest free
// descriptors, counted past those taken above the lowest free one; a
// descriptor another thread closes meanwhile adds to them. A sanitizer's own
// checks may need a descriptor too (UndefinedBehaviorSanitizer opens a pipe
// the first time it checks a call on a class): let the code under test run
// once before the limit.
class FewFreeDescriptors {
  public:
    explicit FewFreeDescriptors(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The limit is the free descriptor that follows the spare lowest
        // free ones: below it, exactly those are free.
        rlim_t limit = 0;
        for (int found = 0; limit < saved_.rlim_cur; ++limit) {
            const bool free = ::fcntl(static_cast<int>(limit), F_GETFD) == -1 && errno == EBADF;
            if (free && found++ == spare) break;
        }
        rlimit tight = saved_;
        tight.rlim_cur = limit;
        active_ = limit < saved_.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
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
