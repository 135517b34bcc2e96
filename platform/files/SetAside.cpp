#include "platform/files/SetAside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path setAsideName(const fs::path& file, int number) {
    return file.string() + (number == 1 ? std::string() : "." + std::to_string(number)) + ".bak";
}

bool taken(const fs::path& name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

// Renames from to to unless something is at to: 0, or the error.
int renameIfFree(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: a look first.
    if (taken(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

SetAsideResult SetAside(const fs::path& file) {
    SetAsideResult result;
    bool tried = false;
    for (int number = 1; number <= kMostSetAsides; ++number) {
        const fs::path name = setAsideName(file, number);
        if (!tried && !taken(name)) {
            const int error = renameIfFree(file, name);
            if (error == 0) {
                result.keptIn = name;
                tried = true;
                continue;
            }
            // Another move to the same name came first: the name is taken.
            tried = error != EEXIST;
        }
        if (taken(name)) result.earlier.push_back(name);
    }
    return result;
}

}  // namespace platform
