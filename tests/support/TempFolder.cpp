#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "practello-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Undo read-only bits that a test may have set, then remove everything.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& bytes) const {
    auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

ScopedSupportFolder::ScopedSupportFolder() {
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        old_ = old;
        hadOld_ = true;
    }
    ::setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
}

ScopedSupportFolder::~ScopedSupportFolder() {
    if (hadOld_) ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace testsupport
