// Fuzz target: RTF text (the help text) through the styled-text reader.

#include <cstdint>
#include <string_view>

#include "platform/text/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
