#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/threads/FreedMemory.h"
#include "tests/support/ProcessMemory.h"

namespace {

constexpr std::size_t kMb = 1024 * 1024;

// Allocates blocks of the given size until `total` is held, writes every
// page of them, and frees them all.
void HoldAndFree(std::size_t blockSize, std::size_t total) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t held = 0; held < total; held += blockSize) {
        blocks.emplace_back(new char[blockSize]);
        std::memset(blocks.back().get(), 1, blockSize);
    }
}

// A long song's decoding leaves buffers of a few MB behind on worker threads:
// once freed they are the system's again, also after the process has freed a
// large block (which by default lets the library keep such buffers).
TEST(FreedMemory, BuffersFreedOnAWorkerGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps freed memory by its own rules";
#endif
    platform::ReturnFreedMemoryPromptly();
    HoldAndFree(16 * kMb, 16 * kMb);
    const double before = testsupport::RssAnonMb();
    std::thread worker([] {
        for (std::size_t blockSize : {1 * kMb, 3 * kMb, 5 * kMb}) HoldAndFree(blockSize, 20 * kMb);
    });
    worker.join();
    EXPECT_LT(testsupport::RssAnonMb() - before, 4.0);
}

}  // namespace
