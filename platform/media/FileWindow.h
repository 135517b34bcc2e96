#pragma once
// A file's bytes read a window at a time. Private to platform/media; a
// window is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ffmpeg {

// A file's bytes read a window at a time: reads that mostly follow one
// another in the file (packets, the headers of a run of boxes) cost one
// read of the file per window, not one each.
class FileWindow {
  public:
    // Windows of windowBytes: as much as the reads that follow one another
    // take in (packets), or little where they skip far ahead (box headers).
    explicit FileWindow(std::size_t windowBytes = kPacketWindowBytes) : windowBytes_(windowBytes) {}

    // Bytes [pos, pos + size) of the file, as far as the file holds them
    // (their count in got); valid until the next call.
    const std::uint8_t* Read(int file, std::int64_t pos, std::size_t size, std::size_t& got);

    static constexpr std::size_t kPacketWindowBytes = std::size_t{256} << 10;

  private:
    std::size_t windowBytes_;
    std::vector<std::uint8_t> bytes_;
    std::int64_t start_ = -1;
    std::size_t length_ = 0;
};

}  // namespace platform::ffmpeg
