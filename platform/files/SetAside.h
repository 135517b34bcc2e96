#pragma once
// A file that could not be read, moved out of the way without losing any
// earlier one: it goes to the first free name of "NAME.bak", "NAME.2.bak" ...
// "NAME.9.bak" beside it, and nothing already under one of those names is
// ever replaced. Any thread; one file at a time.

#include <filesystem>
#include <vector>

namespace platform {

inline constexpr int kMostSetAsides = 9;

struct SetAsideResult {
    std::filesystem::path keptIn;                // where the file went; empty when it stayed
    std::vector<std::filesystem::path> earlier;  // those names taken already, in order
};

// Moves file to the first free set-aside name. When every name is taken, or
// the move fails, the file stays where it is.
SetAsideResult SetAside(const std::filesystem::path& file);

}  // namespace platform
