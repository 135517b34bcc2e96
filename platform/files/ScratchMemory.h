#pragma once
// Memory for large data written once and then read, such as a decoded song:
// blocks mapped from an unnamed temporary file rather than taken from
// anonymous memory, so that the system may write them out and drop them
// under memory pressure and read them back when they are used. A part not
// needed for a while can leave the program's resident memory at once: its
// contents stay in the file and come back when it is touched. The file has
// no name from the start: it goes with the object and nothing is left behind
// after a crash. Where no such file can be made, or the disk is full, blocks
// come from anonymous memory, at most kMostAnonymousBytes of it in the whole
// process; beyond that there is no block.
//
// The whole file is mapped once, at its first block, over as many addresses
// as it may grow to: its blocks are parts of that one mapping, so the system
// keeps one mapping however many blocks a long song takes, and the object's
// end lets them all go in one step.
//
// One thread makes blocks; a block, once made, may be read and written from
// any thread until the object is destroyed. ReleaseFilePages touches nothing
// of the object, so a reader may call it while the maker makes more blocks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// The room a scratch memory's file has: for saying why a large amount does
// not fit.
struct ScratchRoom {
    std::filesystem::path folder;  // the temporary folder the file is (or was to be) made in
    int openError = 0;             // errno when no file could be made there, else 0
    std::uint64_t freeBytes = 0;   // free on the folder's disk for the file
    // The largest size the process may give the file (its file size limit),
    // where that binds before the disk does.
    std::optional<std::uint64_t> sizeLimitBytes;
};

class ScratchMemory {
  public:
    ScratchMemory();
    ~ScratchMemory();
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;

    // What the anonymous blocks of all objects hold at most together.
    static constexpr std::size_t kMostAnonymousBytes = std::size_t{256} << 20;

    // A new zero-filled block of at least bytes bytes; nullptr when neither
    // the file nor the anonymous memory left has room for it. *fromFile (when
    // given) says whether the block is the file's.
    std::uint8_t* NewBlock(std::size_t bytes, bool* fromFile = nullptr);
    // Whether blocks of bytes bytes in all could still be had now: the room
    // on the file's disk (within the process's file-size limit) and the
    // anonymous memory left.
    bool CanHold(std::uint64_t bytes) const;
    // The file's room now, beyond the anonymous allowance.
    ScratchRoom Room() const;
    // The whole pages within [address, address + bytes), which lie in one
    // block from the file, leave the resident memory, keeping their contents
    // in the file. Only for a block from the file: an anonymous block's pages
    // would come back zeroed. Not while another thread writes them.
    static void ReleaseFilePages(const std::uint8_t* address, std::size_t bytes);

    // The addresses the file's mapping takes: the file's blocks beyond them
    // are mapped one by one.
    static constexpr std::size_t kFileMappingBytes = std::size_t{16} << 30;

  private:
    struct Mapped {
        void* address;
        std::size_t bytes;
    };
    // The file's bytes [offset, offset + bytes), which it holds, mapped;
    // nullptr when they cannot be.
    std::uint8_t* MapFile(std::uint64_t offset, std::size_t bytes);

    std::filesystem::path folder_;  // where the file was made, or was to be
    int openError_ = 0;             // why it could not be
    int file_ = -1;                 // made after the two above
    std::uint64_t fileBytes_ = 0;
    std::uint8_t* fileMapping_ = nullptr;  // kFileMappingBytes from the file's start
    bool noFileMapping_ = false;           // the mapping could not be made
    std::vector<Mapped> mapped_;           // from the file, beyond its mapping
    std::vector<Mapped> anonymous_;        // from anonymous memory
};

// The program's end: while one lives, a helper process holds the scratch
// files open at its making; once it ends, the helper lets them go. The
// program lets its own scratch memory go meanwhile, which then costs it no
// more than that, and ends at once: the system frees a long song's file
// (a second or more for two hours on a busy machine) when the helper lets
// go of it, outside the program. Where no helper can be made the files are
// freed as before, by whoever lets them go last. GUI thread, once.
class ScratchFilesHandOff {
  public:
    ScratchFilesHandOff();
    ~ScratchFilesHandOff();
    ScratchFilesHandOff(const ScratchFilesHandOff&) = delete;
    ScratchFilesHandOff& operator=(const ScratchFilesHandOff&) = delete;

  private:
    int letGo_ = -1;  // the pipe's end whose closing lets the helper go
};

}  // namespace platform
