// Fuzz target: playlist files. Whatever a file holds, the rows read from it
// are written back and read again unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "playlist/PlaylistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const playlist::ParsedPlaylist parsed = playlist::ParsePlaylist(text);
    if (!parsed.isPlaylist) return 0;
    const playlist::ParsedPlaylist again =
        playlist::ParsePlaylist(playlist::FormatPlaylist(parsed.rows));
    if (!again.isPlaylist || again.rows != parsed.rows || again.leftoverLines != 0) std::abort();
    return 0;
}
