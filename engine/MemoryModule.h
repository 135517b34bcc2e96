#pragma once
// The byte buffer that holds the legacy waveform extraction's raw sound. Plain
// data: whichever thread holds a buffer uses it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace MemoryModule {

using MemoryBlock = std::vector<std::uint8_t>;

// Takes a diagnostic text and discards it: the program keeps no log.
inline void Log(std::string_view) {}

}  // namespace MemoryModule
