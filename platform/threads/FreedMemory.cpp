#include "platform/threads/FreedMemory.h"

#include <cstdlib>  // tells whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
constexpr int kOwnMappingFrom = 32 * 1024 * 1024;
constexpr int kMostKeptAtTop = 1024 * 1024;
}  // namespace

void ReturnFreedMemoryPromptly() {
#if defined(__GLIBC__)
    // The library's own rule would take the mapping limit to 32 MB too, and
    // the top-of-heap limit to twice that; setting them stops it moving them.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kMostKeptAtTop);
#endif
}

}  // namespace platform
