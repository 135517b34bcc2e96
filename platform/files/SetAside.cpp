#include "platform/files/SetAside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/text/Text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlockBytes = std::size_t{64} << 10;

fs::path setAsideName(const fs::path& file, int number) {
    return file.string() + (number == 1 ? std::string() : "." + std::to_string(number)) + ".bak";
}

bool nameTaken(const fs::path& name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

std::error_code lastSystemError() {
    return std::error_code(errno ? errno : EIO, std::generic_category());
}

// Puts the file at name without replacing anything there; the system's
// error when that failed (EEXIST: name was taken meanwhile), with the file
// the failure concerns in failedOn.
using PlaceUnder = std::function<std::error_code(const fs::path& name, fs::path& failedOn)>;

SetAsideResult keepUnderFirstFreeName(const fs::path& file, const PlaceUnder& place) {
    SetAsideResult result;
    bool tried = false;
    for (int number = 1; number <= kMostSetAsides; ++number) {
        const fs::path name = setAsideName(file, number);
        if (!tried && !nameTaken(name)) {
            fs::path failedOn;
            const std::error_code error = place(name, failedOn);
            if (!error) {
                result.keptIn = name;
                tried = true;
                continue;
            }
            // Another writer of the same name came first: the name is taken.
            if (error != std::errc::file_exists) {
                tried = true;
                result.failedOn = failedOn;
                result.error = error;
            }
        }
        if (nameTaken(name)) result.earlier.push_back(name);
    }
    return result;
}

// A read from fd that goes on after an interruption.
ssize_t readBlockOf(int fd, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Copies from to the new file to, a block at a time; to appears only once
// the copy is whole and flushed, and only while nothing has its name.
std::error_code copyAsNewFile(const fs::path& from, const fs::path& to, fs::path& failedOn) {
    failedOn = from;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return lastSystemError();
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closeIn{in};
    AtomicFile out(to);
    std::vector<char> block(kCopyBlockBytes);
    while (out.ok()) {
        const ssize_t got = readBlockOf(in, block.data(), block.size());
        if (got < 0) return lastSystemError();
        if (got == 0) break;
        out.Write(block.data(), static_cast<std::size_t>(got));
    }
    failedOn = to;
    out.CommitAsNew();
    return out.error();
}

}  // namespace

SetAsideResult SetAside(const fs::path& file) {
    return keepUnderFirstFreeName(file, [&](const fs::path& name, fs::path& failedOn) {
        failedOn = file;
        return RenameWithoutReplacing(file, name);
    });
}

SetAsideResult SetAsideCopy(const fs::path& file) {
    return keepUnderFirstFreeName(file, [&](const fs::path& name, fs::path& failedOn) {
        return copyAsNewFile(file, name, failedOn);
    });
}

std::string EarlierSetAsidesText(const SetAsideResult& result) {
    if (result.earlier.empty()) return {};
    const std::string eol(kLineEnd);
    std::string text = eol + (result.earlier.size() == 1 ? "An earlier one is kept in:"
                                                         : "Earlier ones are kept in:");
    for (const fs::path& earlier : result.earlier) text += eol + earlier.string();
    return text;
}

}  // namespace platform
