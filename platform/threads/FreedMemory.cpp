#include "platform/threads/FreedMemory.h"

#include <cstdlib>  // tells whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
constexpr int kOwnMappingFrom = 256 * 1024;
constexpr int kMostKeptAtTop = 1024 * 1024;
}  // namespace

void ReturnFreedMemoryPromptly() {
#if defined(__GLIBC__)
    // Setting either limit also stops the library from moving them.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kMostKeptAtTop);
#endif
}

}  // namespace platform
