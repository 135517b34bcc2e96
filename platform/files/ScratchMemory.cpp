#include "platform/files/ScratchMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

// The scratch files open now, for the hand-off at the program's end.
std::mutex openFilesMutex;
std::vector<int>& OpenFiles() {
    static std::vector<int> files;
    return files;
}

// The temporary folder as the environment names it (TMPDIR and its
// kin, else /tmp), whether or not it is one.
std::filesystem::path NamedTemporaryFolder() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "/tmp";
}

// An unnamed file in the temporary folder (named in folder); -1 when none
// can be made, with errno in error.
int OpenUnnamedFile(std::filesystem::path& folder, int& error) {
    std::error_code ec;
    folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        folder = NamedTemporaryFolder();
        error = ec.value();
        return -1;
    }
    const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    error = file < 0 ? errno : 0;
    return file;
}

// The anonymous memory that all objects' blocks take.
std::atomic<std::size_t> anonymousInUse{0};

// Takes bytes of the anonymous allowance; false when they are not left.
bool TakeAnonymous(std::size_t bytes) {
    std::size_t used = anonymousInUse.load();
    do {
        if (bytes > ScratchMemory::kMostAnonymousBytes - used) return false;
    } while (!anonymousInUse.compare_exchange_weak(used, used + bytes));
    return true;
}

std::size_t PageBytes() {
    static const std::size_t page = [] {
        const long bytes = ::sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{4096};
    }();
    return page;
}

}  // namespace

ScratchMemory::ScratchMemory() : file_(OpenUnnamedFile(folder_, openError_)) {
    if (file_ < 0) return;
    const std::lock_guard lock(openFilesMutex);
    OpenFiles().push_back(file_);
}

ScratchMemory::~ScratchMemory() {
    if (fileMapping_) ::munmap(fileMapping_, kFileMappingBytes);
    for (const Mapped& m : mapped_) ::munmap(m.address, m.bytes);
    for (const Mapped& m : anonymous_) {
        ::munmap(m.address, m.bytes);
        anonymousInUse.fetch_sub(m.bytes);
    }
    if (file_ >= 0) {
        {
            const std::lock_guard lock(openFilesMutex);
            std::vector<int>& files = OpenFiles();
            files.erase(std::remove(files.begin(), files.end(), file_), files.end());
        }
        ::close(file_);
    }
}

std::uint8_t* ScratchMemory::NewBlock(std::size_t bytes, bool* fromFile) {
    if (fromFile) *fromFile = false;
    const std::size_t page = PageBytes();
    if (bytes > SIZE_MAX - page) return nullptr;
    const std::size_t rounded = std::max<std::size_t>((bytes + page - 1) / page * page, page);
    if (file_ >= 0) {
        const auto offset = static_cast<off_t>(fileBytes_);
        // The blocks are reserved on the disk first: writing into a mapped
        // page that the disk has no room for would end the program.
        if (::posix_fallocate(file_, offset, static_cast<off_t>(rounded)) == 0) {
            if (std::uint8_t* address = MapFile(fileBytes_, rounded)) {
                fileBytes_ += rounded;
                if (fromFile) *fromFile = true;
                return address;
            }
        }
    }
    if (!TakeAnonymous(rounded)) return nullptr;
    void* address =
        ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        anonymousInUse.fetch_sub(rounded);
        return nullptr;
    }
    anonymous_.push_back({address, rounded});
    return static_cast<std::uint8_t*>(address);
}

std::uint8_t* ScratchMemory::MapFile(std::uint64_t offset, std::size_t bytes) {
    if (!fileMapping_ && !noFileMapping_) {
        // Addresses past the file's end are only reserved: no block is
        // handed out there before the file holds it.
        void* address = ::mmap(nullptr, kFileMappingBytes, PROT_READ | PROT_WRITE,
                               MAP_SHARED | MAP_NORESERVE, file_, 0);
        if (address == MAP_FAILED) {
            noFileMapping_ = true;
        } else {
            fileMapping_ = static_cast<std::uint8_t*>(address);
        }
    }
    if (fileMapping_ && offset <= kFileMappingBytes && bytes <= kFileMappingBytes - offset)
        return fileMapping_ + offset;
    void* address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file_,
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) return nullptr;
    mapped_.push_back({address, bytes});
    return static_cast<std::uint8_t*>(address);
}

bool ScratchMemory::CanHold(std::uint64_t bytes) const {
    const std::uint64_t anonymous =
        kMostAnonymousBytes - std::min(kMostAnonymousBytes, anonymousInUse.load());
    const ScratchRoom room = Room();
    return bytes <= anonymous + room.sizeLimitBytes.value_or(room.freeBytes);
}

ScratchRoom ScratchMemory::Room() const {
    ScratchRoom room{folder_, openError_, 0, std::nullopt};
    struct statvfs disk {};
    if (file_ >= 0 && ::fstatvfs(file_, &disk) == 0) {
        room.freeBytes = std::uint64_t{disk.f_bavail} * disk.f_frsize;
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            const std::uint64_t most = limit.rlim_cur;
            const std::uint64_t left = most > fileBytes_ ? most - fileBytes_ : 0;
            if (left < room.freeBytes) room.sizeLimitBytes = left;
        }
    }
    return room;
}

void ScratchMemory::ReleaseFilePages(const std::uint8_t* address, std::size_t bytes) {
    // Only whole pages: dropping them from a shared file mapping keeps their
    // contents in the file.
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    const std::size_t page = PageBytes();
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

namespace {

// In a process just forked: closes every descriptor but the ones in keep
// (sorted), with nothing but system calls.
void CloseAllBut(const int* keep, std::size_t count, unsigned int most) {
    unsigned int from = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        const unsigned int to = i < count ? static_cast<unsigned int>(keep[i]) : most;
        if (to > from) {
            if (::close_range(from, to - 1, 0) != 0) {
                for (unsigned int fd = from; fd < to; ++fd) ::close(static_cast<int>(fd));
            }
        }
        if (i < count) from = static_cast<unsigned int>(keep[i]) + 1;
    }
}

}  // namespace

ScratchFilesHandOff::ScratchFilesHandOff() {
    std::vector<int> keep;
    {
        const std::lock_guard lock(openFilesMutex);
        keep = OpenFiles();
    }
    if (keep.empty()) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    keep.push_back(ends[0]);
    std::sort(keep.begin(), keep.end());
    rlimit limit{};
    const unsigned int most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                                      limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < UINT_MAX
                                  ? static_cast<unsigned int>(limit.rlim_cur)
                                  : 65536;
    const pid_t child = ::fork();
    if (child == 0) {
        // The helper is the child's child, which nobody waits for: the
        // program reaps the child at once, and the system the helper.
        if (::fork() != 0) ::_exit(0);
        CloseAllBut(keep.data(), keep.size(), most);
        char byte = 0;
        while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);  // the files (and the mappings copied) go with the helper
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    letGo_ = ends[1];
}

ScratchFilesHandOff::~ScratchFilesHandOff() {
    if (letGo_ >= 0) ::close(letGo_);
}

}  // namespace platform
