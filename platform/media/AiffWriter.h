#pragma once
// Writes 16-bit PCM as an AIFF file, frame block by frame block, atomically:
// the file appears at its path only when Finish succeeds.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/files/AtomicFile.h"

namespace platform {

class AiffWriter {
  public:
    AiffWriter(const std::filesystem::path& path, int channels, int rate);

    bool ok() const { return ok_; }
    // Appends interleaved frames.
    bool Append(const std::int16_t* samples, std::size_t frames);
    // Completes the header and puts the file in place.
    bool Finish();

  private:
    AtomicFile file_;
    int channels_;
    int rate_;
    std::uint64_t frames_ = 0;
    bool ok_;
};

}  // namespace platform
