// Fuzz target: a media library's drag data. Every location taken from it is
// an absolute local path.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "playback/MediaLibraryDrop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : mediaLibraryLocations(text)) {
        if (path.empty() || path.front() != '/') std::abort();
    }
    return 0;
}
