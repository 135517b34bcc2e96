/*
 * Creates a uniquely named folder under the system temporary folder and deletes it with everything
 * in it on destruction. Before deleting, it first gives the owner full permissions again, so
 * entries a test made read-only can still go. write puts a file inside, making any subfolders its
 * name contains.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "practello-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer with a unique suffix and creates the folder, so
    // pattern then holds the real path. On failure the constructor throws.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

// Every call takes the error_code, so the destructor never throws; the walk stops at the first
// error.
TempFolder::~TempFolder() {
    std::error_code ec;
    // Undo read-only bits that a test may have set, then remove everything.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Adds owner read, write and search; without them remove_all cannot list or delete inside
        // a read-only folder.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // The iterator never visits the root itself, so it is opened up on its own.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& bytes) const {
    auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned. An existing file is overwritten.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

}  // namespace testsupport
