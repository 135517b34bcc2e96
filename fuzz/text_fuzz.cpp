// Fuzz target: the text helpers that take outside text: numbers read with
// Val (and written back with Str) and lines split with SplitLines.

#include <cstdint>
#include <string_view>

#include "platform/text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = platform::Val(text);
    (void)platform::Str(value);
    for (const std::string& line : platform::SplitLines(text)) (void)platform::Val(line);
    return 0;
}
