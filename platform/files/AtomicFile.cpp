#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// What a new file gets, less the umask (applied by open).
constexpr mode_t kNewFileMode = 0644;
// Links followed before a path counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;
constexpr int kNameTries = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool WriteAll(int fd, const void* data, std::size_t size, off_t* offset) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n =
            offset ? ::pwrite(fd, bytes + done, size - done, *offset + static_cast<off_t>(done))
                   : ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // no progress, and no reason given
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file that path leads to through any symbolic links (which need not
// exist yet); nothing for a loop.
std::optional<fs::path> FollowLinks(fs::path path) {
    for (int i = 0; i <= kMostLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) return path;
        fs::path target = fs::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// A temporary's name: ".NAME.practello-PID-XXXXXX", the name of the file it
// stands for, the writing process's id and a random suffix. The sweeps (of
// a folder at start-up, of a user's file as it is opened or saved) take only
// names of exactly this shape, and only those whose process is gone. A NAME
// too long for the folder is cut short.
constexpr std::string_view kTag = ".practello-";
constexpr std::size_t kMostNameBytes = 255;  // NAME_MAX on Linux file systems
constexpr std::size_t kMostPidDigits = 10;

// The name of a temporary of the file named fileName whose tail (the tag,
// the writer's id and the suffix) is tail: the one route by which a
// temporary is named and by which a file's own temporaries are known.
std::string TemporaryFileName(const std::string& fileName, std::string_view tail) {
    const std::size_t kept = std::min(fileName.size(), kMostNameBytes - 1 - tail.size());
    return "." + fileName.substr(0, kept) + std::string(tail);
}

std::string TemporaryName(const fs::path& path) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kSuffixChars.size() - 1);
    std::string suffix(kSuffixLength, ' ');
    for (char& c : suffix) c = kSuffixChars[pick(random)];
    const std::string tail = std::string(kTag) + std::to_string(::getpid()) + "-" + suffix;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return (folder / TemporaryFileName(path.filename().string(), tail)).string();
}

// What the name of a temporary made by TemporaryName tells: the writing
// process and where the tail begins.
struct TemporaryParts {
    pid_t writer = 0;
    std::size_t tailAt = 0;
};

// Nothing for a name of any other shape.
std::optional<TemporaryParts> PartsOfTemporary(std::string_view name) {
    // From the end: the suffix, "-", the id, the tag, at least one
    // character of NAME, and the leading ".".
    if (name.size() < 2 + kTag.size() + 1 + 1 + kSuffixLength || name.front() != '.') return {};
    const std::size_t suffixAt = name.size() - kSuffixLength;
    if (name.find_first_not_of(kSuffixChars, suffixAt) != std::string_view::npos) return {};
    if (name[suffixAt - 1] != '-') return {};
    const std::string_view head = name.substr(0, suffixAt - 1);
    const std::size_t digitsAt = head.find_last_not_of("0123456789") + 1;
    const std::string_view digits = head.substr(digitsAt);
    if (digits.empty() || digits.size() > kMostPidDigits || digits.front() == '0') return {};
    if (digitsAt < 2 + kTag.size() || head.substr(digitsAt - kTag.size(), kTag.size()) != kTag)
        return {};
    long long pid = 0;
    for (const char d : digits) pid = pid * 10 + (d - '0');
    if (pid > std::numeric_limits<pid_t>::max()) return {};
    return TemporaryParts{.writer = static_cast<pid_t>(pid), .tailAt = digitsAt - kTag.size()};
}

// The NAME of an older writer's temporary, ".NAME.XXXXXX", which carried no
// process; nothing for any other name.
std::optional<std::string_view> OldTemporaryOf(std::string_view name) {
    if (name.size() < kSuffixLength + 3 || name.front() != '.') return {};
    const std::size_t dot = name.size() - kSuffixLength - 1;
    if (name[dot] != '.') return {};
    if (name.find_first_not_of(kSuffixChars, dot + 1) != std::string_view::npos) return {};
    return name.substr(1, dot - 1);
}

// True while a process of that id runs (one of another user's included).
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Gives the unnamed file open as fd the name temp: false when no free name
// was found or the system cannot link it.
bool NameUnnamedFile(int fd, const fs::path& path, std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int i = 0; i < kNameTries; ++i) {
        temp = TemporaryName(path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc, a process allowed to may link the descriptor itself.
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
}

// Removes from folder the regular files that are leftovers: temporaries whose
// writer is gone, of a file that ofFile accepts (given the temporary's name
// and where its tail begins), and older writers' temporaries of a file that
// ownOldFile (when given) accepts by its NAME.
void RemoveLeftovers(const fs::path& folder,
                     const std::function<bool(const std::string& name, std::size_t tailAt)>& ofFile,
                     const std::function<bool(std::string_view)>& ownOldFile) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool leftover = false;
        if (const std::optional<TemporaryParts> parts = PartsOfTemporary(name)) {
            leftover = ofFile(name, parts->tailAt) && !ProcessRuns(parts->writer);
        } else if (const std::optional<std::string_view> old = OldTemporaryOf(name)) {
            leftover = ownOldFile && ownOldFile(*old);
        }
        std::error_code fileEc;
        if (leftover && it->symlink_status(fileEc).type() == fs::file_type::regular)
            fs::remove(it->path(), fileEc);
    }
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path path) {
    std::error_code ec;
    if (path.empty() || !path.has_filename()) {
        Failed(EISDIR);
        return;
    }
    std::optional<fs::path> file = FollowLinks(std::move(path));
    if (!file || !file->has_filename() || fs::is_directory(*file, ec)) {
        Failed(file ? EISDIR : ELOOP);
        return;
    }
    path_ = std::move(*file);
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd_ >= 0) return;
    // No unnamed files here (an older kernel or a file system without them).
    for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
        temp_ = TemporaryName(path_);
        fd_ = ::open(temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kNewFileMode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        Failed();
        temp_.clear();
    }
}

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Failed(int code) {
    if (!error_)
        error_ = std::error_code(code ? code : errno ? errno : EIO, std::generic_category());
}

void AtomicFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (!ok()) return false;
    if (!WriteAll(fd_, data, size, nullptr)) {
        Failed();
        Abandon();
    }
    return ok();
}

bool AtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok()) return false;
    auto at = static_cast<off_t>(offset);
    if (!WriteAll(fd_, data, size, &at)) {
        Failed();
        Abandon();
    }
    return ok();
}

bool AtomicFile::Commit() { return Finish(true); }

bool AtomicFile::CommitAsNew() { return Finish(false); }

bool AtomicFile::Finish(bool replace) {
    if (!ok()) return false;
    struct stat old {};
    bool good =
        !replace || ::stat(path_.c_str(), &old) != 0 || ::fchmod(fd_, old.st_mode & 07777) == 0;
    good = good && ::fsync(fd_) == 0;
    // The name comes last, just before the rename, so that it lives no more
    // than an instant.
    if (good && temp_.empty()) good = NameUnnamedFile(fd_, path_, temp_);
    if (!good) Failed();
    if (::close(fd_) != 0 && good) {
        Failed();
        good = false;
    }
    fd_ = -1;
    if (good && replace && std::rename(temp_.c_str(), path_.c_str()) != 0) {
        Failed();
        good = false;
    }
    if (good && !replace) {
        if (const std::error_code moved = RenameWithoutReplacing(temp_, path_)) {
            Failed(moved.value());
            good = false;
        }
    }
    if (good) temp_.clear();
    Abandon();
    return good;
}

std::error_code RenameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
    const auto failure = [](int code) { return std::error_code(code, std::generic_category()); };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return failure(errno);
    // A file system that cannot refuse to replace: a look first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return failure(EEXIST);
    if (std::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
    return {};
}

void RemoveLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view)>& ownFile) {
    RemoveLeftovers(
        folder, [](const std::string&, std::size_t) { return true; }, ownFile);
}

void RemoveLeftoverTemporariesOf(const std::filesystem::path& file) {
    const std::optional<fs::path> written = FollowLinks(file);
    if (!written || !written->has_filename()) return;
    const std::string fileName = written->filename().string();
    const fs::path folder = written->has_parent_path() ? written->parent_path() : ".";
    // Its temporaries are named as a writer of it would name them, NAME cut
    // short alike where the name is long.
    RemoveLeftovers(folder,
                    [&](const std::string& name, std::size_t tailAt) {
                        return TemporaryFileName(fileName, std::string_view(name).substr(tailAt)) ==
                               name;
                    },
                    {});
}

}  // namespace platform
