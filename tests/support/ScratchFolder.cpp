/*
 * Creates a uniquely named empty folder under the temporary directory with mkdtemp, which fills in
 * the Xs, and removes its whole tree on destruction, ignoring errors.
 */
#include "tests/support/ScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace fixtures {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "practello-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace fixtures
