#pragma once
// Memory for large data written once and then read, such as a decoded song:
// blocks mapped from an unnamed temporary file rather than taken from
// anonymous memory, so that the system may write them out and drop them
// under memory pressure and read them back when they are used. The file has
// no name from the start: it goes with the object and nothing is left behind
// after a crash. Where no such file can be made, or the disk is full, blocks
// come from anonymous memory.
//
// One thread makes blocks; a block, once made, may be read and written from
// any thread until the object is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class ScratchMemory {
  public:
    ScratchMemory();
    ~ScratchMemory();
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;

    // A new zero-filled block of at least bytes bytes.
    std::uint8_t* NewBlock(std::size_t bytes);

  private:
    struct Mapped {
        void* address;
        std::size_t bytes;
    };
    int file_ = -1;
    std::uint64_t fileBytes_ = 0;
    std::vector<Mapped> mapped_;
    std::vector<std::unique_ptr<std::uint8_t[]>> anonymous_;
};

}  // namespace platform
