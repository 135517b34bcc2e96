#include "tests/support/PrivateTmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace testsupport {

namespace {

std::string ErrorText(const char* what) {
    return std::string(what) + ": " + std::system_category().message(errno);
}

// Moves the calling thread into a mount namespace of its own, once, where
// mounts stay unseen by the rest of the system.
bool EnterOwnMountNamespace(std::string& why) {
    thread_local std::string failed;
    thread_local bool entered = false;
    if (entered || !failed.empty()) {
        why = failed;
        return entered;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        failed = ErrorText("no mount namespace of its own");
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        // Mounts made here would reach the rest of the system: none is made.
        failed = ErrorText("the mounts cannot be made private");
    } else {
        entered = true;
    }
    why = failed;
    return entered;
}

// Writes into folder until its file system has no room left.
bool FillUp(const std::filesystem::path& folder, std::string& why) {
    const int file = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        why = ErrorText("the filler cannot be made");
        return false;
    }
    const std::vector<char> block(4096, 'x');
    while (::write(file, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    if (!full) why = ErrorText("the file system does not fill up");
    ::close(file);
    return full;
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(const std::filesystem::path& folder, std::size_t bytes, State state)
    : folder_(folder) {
    if (!EnterOwnMountNamespace(why_)) return;
    const std::string options = "size=" + std::to_string(bytes);
    const unsigned long flags = state == State::ReadOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        why_ = ErrorText("no tmpfs can be mounted");
        return;
    }
    mounted_ = true;
    if (state == State::Full && !FillUp(folder, why_)) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

PrivateTmpfs::~PrivateTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace testsupport
