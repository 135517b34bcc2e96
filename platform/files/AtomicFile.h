#pragma once
// A file written piece by piece that appears at its path only when complete:
// the pieces go to a temporary file beside it, which Commit renames over the
// path. Until then the path keeps its old content (or stays absent). For data
// held whole in memory, WriteFileAtomically (platform/text/Text.h) is simpler.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class AtomicFile {
  public:
    // Creates the temporary file; ok() tells whether that worked.
    explicit AtomicFile(std::filesystem::path path);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything failed; every later call then fails too.
    bool ok() const { return fd_ >= 0; }
    // Appends size bytes.
    bool Write(const void* data, std::size_t size);
    // Overwrites bytes already written at offset (a header patched at the end).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Flushes the file to disk and renames it over the path. False on any
    // failure, the path then untouched.
    bool Commit();

  private:
    void Abandon();

    std::filesystem::path path_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace platform
