#pragma once
// Byte-buffer helpers of the legacy waveform extraction.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace MemoryModule {

using MemoryBlock = std::vector<std::uint8_t>;

// Copies count bytes from src at srcOffset to dst at dstOffset. The caller
// keeps both ranges inside their buffers; ranges outside them copy nothing.
void CopyBytes(const MemoryBlock& src, std::size_t srcOffset, std::size_t count, MemoryBlock& dst,
               std::size_t dstOffset);

// True when the build's byte order is little-endian.
bool TargetMacintel();

// Takes a diagnostic text and discards it: the program keeps no log.
inline void Log(std::string_view) {}

}  // namespace MemoryModule
