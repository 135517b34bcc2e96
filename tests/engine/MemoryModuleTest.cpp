/*
 * Checks MemoryModule's bounds-checked byte copy and its byte-order report.
 */
#include <gtest/gtest.h>

#include <bit>

#include "engine/MemoryModule.h"

namespace {

TEST(MemoryModule, CopiesInsideBothBuffersOnly) {
    MemoryModule::MemoryBlock src{1, 2, 3, 4};
    MemoryModule::MemoryBlock dst(4, 0);
    // Bytes 1..2 of src, that is 2 and 3, land at dst[2..3].
    MemoryModule::CopyBytes(src, 1, 2, dst, 2);
    EXPECT_EQ(dst, (MemoryModule::MemoryBlock{0, 0, 2, 3}));
    // A range that runs past either end copies nothing at all, not even the part that fits.
    MemoryModule::CopyBytes(src, 3, 2, dst, 0);  // past the source's end: nothing
    MemoryModule::CopyBytes(src, 0, 2, dst, 3);  // past the destination's end: nothing
    EXPECT_EQ(dst, (MemoryModule::MemoryBlock{0, 0, 2, 3}));
}

TEST(MemoryModule, ByteOrderIsTheBuilds) {
    EXPECT_EQ(MemoryModule::TargetMacintel(), std::endian::native == std::endian::little);
}

}  // namespace
