#pragma once
// A file that could not be read, moved (or copied) out of the way without
// losing any earlier one: it goes to the first free name of "NAME.bak",
// "NAME.2.bak" ... "NAME.9.bak" beside it, and nothing already under one of
// those names is ever replaced. Any thread; one file at a time.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

inline constexpr int kMostSetAsides = 9;

// Why a save leaves a file that failed to load and could not be set aside
// (or copied aside) as it is, for the "PATH: REASON" line of its message.
inline constexpr std::string_view kLeftUnreadReason =
    "left as it is, since it could not be read in full";

struct SetAsideResult {
    std::filesystem::path keptIn;  // where the file (or its copy) went; empty when none
    std::vector<std::filesystem::path> earlier;  // those names taken already, in order
    // When nothing was kept because a step failed: the file that step failed
    // on and the system's reason. Both empty when every name was taken.
    std::filesystem::path failedOn;
    std::error_code error;
};

// Moves file to the first free set-aside name. When every name is taken, or
// the move fails, the file stays where it is.
SetAsideResult SetAside(const std::filesystem::path& file);

// Keeps a copy of file under the first free set-aside name; file itself
// stays. The copy is built in a temporary beside the names and flushed to
// disk before it takes its name, so a name holds a whole copy or nothing;
// a file of any size costs no more memory than a block.
SetAsideResult SetAsideCopy(const std::filesystem::path& file);

// The lines of a message that say where the earlier ones are, each after a
// line end: "An earlier one is kept in:" or "Earlier ones are kept in:",
// then one name a line. Empty when there are none.
std::string EarlierSetAsidesText(const SetAsideResult& result);

}  // namespace platform
