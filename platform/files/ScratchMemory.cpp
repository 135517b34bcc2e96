#include "platform/files/ScratchMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

// An unnamed file in the temporary folder; -1 when none can be made.
int OpenUnnamedFile() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return -1;
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

std::size_t PageBytes() {
    static const std::size_t page = [] {
        const long bytes = ::sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{4096};
    }();
    return page;
}

}  // namespace

ScratchMemory::ScratchMemory() : file_(OpenUnnamedFile()) {}

ScratchMemory::~ScratchMemory() {
    for (const Mapped& m : mapped_) ::munmap(m.address, m.bytes);
    if (file_ >= 0) ::close(file_);
}

std::uint8_t* ScratchMemory::NewBlock(std::size_t bytes) {
    if (file_ >= 0) {
        const std::size_t page = PageBytes();
        const std::size_t rounded = (bytes + page - 1) / page * page;
        const auto offset = static_cast<off_t>(fileBytes_);
        // The blocks are reserved on the disk first: writing into a mapped
        // page that the disk has no room for would end the program.
        if (::posix_fallocate(file_, offset, static_cast<off_t>(rounded)) == 0) {
            void* address =
                ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, file_, offset);
            if (address != MAP_FAILED) {
                fileBytes_ += rounded;
                mapped_.push_back({address, rounded});
                return static_cast<std::uint8_t*>(address);
            }
        }
    }
    anonymous_.push_back(std::make_unique<std::uint8_t[]>(bytes));
    return anonymous_.back().get();
}

void ScratchMemory::Release(const std::uint8_t* address, std::size_t bytes) const {
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    for (const Mapped& m : mapped_) {
        const auto block = reinterpret_cast<std::uintptr_t>(m.address);
        if (start < block || start >= block + m.bytes) continue;
        // Only whole pages of the file's mapping: dropping them from a shared
        // file mapping keeps their contents in the file.
        const std::size_t page = PageBytes();
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t end = std::min(start + bytes, block + m.bytes) / page * page;
        if (end > first) {
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
        }
        return;
    }
}

}  // namespace platform
