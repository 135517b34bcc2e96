/*
 * Bounds-checked byte copying between memory blocks, plus a query for the host's byte order.
 */
#include "engine/MemoryModule.h"

#include <bit>
#include <cstring>

namespace MemoryModule {

void CopyBytes(const MemoryBlock& src, std::size_t srcOffset, std::size_t count, MemoryBlock& dst,
               std::size_t dstOffset) {
    // Comparing count against size minus offset, rather than adding, cannot overflow; an
    // out-of-range request silently copies nothing.
    if (srcOffset > src.size() || count > src.size() - srcOffset) return;
    if (dstOffset > dst.size() || count > dst.size() - dstOffset) return;
    if (count) std::memmove(dst.data() + dstOffset, src.data() + srcOffset, count);
}

bool TargetMacintel() { return std::endian::native == std::endian::little; }

}  // namespace MemoryModule
