#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace platform {

namespace {

bool WriteAll(int fd, const void* data, std::size_t size, off_t* offset) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n =
            offset ? ::pwrite(fd, bytes + done, size - done, *offset + static_cast<off_t>(done))
                   : ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (path_.empty() || !path_.has_filename() || std::filesystem::is_directory(path_, ec)) return;
    std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    temp_ = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) temp_.clear();
}

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (!ok()) return false;
    if (!WriteAll(fd_, data, size, nullptr)) Abandon();
    return ok();
}

bool AtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok()) return false;
    auto at = static_cast<off_t>(offset);
    if (!WriteAll(fd_, data, size, &at)) Abandon();
    return ok();
}

bool AtomicFile::Commit() {
    if (!ok()) return false;
    // mkstemp makes the file private: give it the old file's mode, or an
    // ordinary one for a new file.
    struct stat old {};
    mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool good = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    good = (::close(fd_) == 0) && good;
    fd_ = -1;
    if (good) good = std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (good) temp_.clear();
    Abandon();
    return good;
}

}  // namespace platform
