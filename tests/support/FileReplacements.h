#pragma once
// Counts the times a file is put in place in its folder while the object
// lives (a rename onto its name, as a whole-file write does it, or a file
// closed after writing), as the kernel reports them (inotify). Any thread;
// one object per thread.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class FileReplacements {
  public:
    explicit FileReplacements(const std::filesystem::path& file)
        : name_(file.filename().string()), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileReplacements() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    bool active() const { return fd_ >= 0; }

    // The replacements reported so far.
    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                if (event.len > 0 && name_ == name) ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
        return count_;
    }

  private:
    std::string name_;
    int fd_;
    int count_ = 0;
};

}  // namespace testsupport
