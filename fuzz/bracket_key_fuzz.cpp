// Fuzz target: a bracket-key file (preferences, loop files) read for a few
// keys, with and without a default.

#include <cstdint>

#include "engine/modReusableMethods.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::FolderItem file(fuzzing::WriteInput(data, size, "settings.practello"));
    for (const char* key : {"speed", "Pitch", "", "[", "file"}) {
        (void)modReusableMethods::loadFromIni(file, key);
        (void)modReusableMethods::loadFromIniDefault(file, key, "default");
    }
    return 0;
}
