#include "platform/media/Mp4Fragments.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/media/FileFigures.h"
#include "platform/media/FileWindow.h"
#include "platform/media/HeaderOnlyFile.h"

namespace platform::ffmpeg {

namespace {

using boxes::Box;

// A file's boxes read through a window of its bytes: a long run of small
// boxes (a fragment's header is a few hundred bytes, a damaged file may hold
// millions of empty boxes) costs a read of the file a window at a time, not
// a system call a box.
class BoxReader {
  public:
    explicit BoxReader(const std::filesystem::path& path)
        : fd_(boxes::OpenRegularFile(path, size_)) {}
    ~BoxReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoxReader(const BoxReader&) = delete;
    BoxReader& operator=(const BoxReader&) = delete;

    std::int64_t size() const { return size_; }

    // The box at at within [at, limit), as FFmpeg's reader takes it (see
    // boxes::ParseBoxAsRead); false when there is none.
    bool ReadBoxAsRead(std::int64_t at, std::int64_t limit, Box& box) {
        if (at < 0 || at >= size_) return false;
        std::size_t got = 0;
        const std::uint8_t* head = window_.Read(fd_, at, 16, got);
        return boxes::ParseBoxAsRead(head, static_cast<std::int64_t>(got), at, limit, box);
    }

    // The big-endian 32-bit number at at; nothing where the file ends first.
    std::optional<std::uint32_t> Number32(std::int64_t at) {
        std::size_t got = 0;
        const std::uint8_t* bytes = window_.Read(fd_, at, 4, got);
        if (got < 4) return std::nullopt;
        return boxes::BigEndian32(bytes);
    }

  private:
    // A few fragments of a song at a time: the system reads ahead for a
    // window this large (a 2-hour song's 3600 fragments, not yet in memory,
    // are walked in 20 ms; in windows of 4 KB, 150 ms).
    static constexpr std::size_t kWindowBytes = 64 * 1024;

    std::int64_t size_ = 0;
    const int fd_;
    FileWindow window_{kWindowBytes};
};

}  // namespace

std::string ClaimBeyondTheFile(std::string_view claimer, std::string_view claim,
                               std::int64_t fileBytes) {
    return "The file is damaged: " + std::string(claimer) + " " + std::string(claim) +
           " of sound, and the file holds " + SizeText(fileBytes) + ".";
}

std::string SizeText(std::int64_t bytes) {
    constexpr double kKilobyte = 1 << 10;
    constexpr double kMegabyte = 1 << 20;
    char text[32];
    if (static_cast<double>(bytes) >= kMegabyte) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMegabyte);
    } else {
        std::snprintf(text, sizeof text, "%.0f KB",
                      std::ceil(static_cast<double>(bytes) / kKilobyte));
    }
    return text;
}

std::string PacketsText(std::uint64_t packets) {
    std::string digits = std::to_string(packets);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits + (packets == 1 ? " packet" : " packets");
}

std::optional<std::string> FragmentsDamage(const std::filesystem::path& path) {
    BoxReader file(path);
    const std::int64_t size = file.size();
    if (size <= 0) return std::nullopt;
    // Every run FFmpeg would read, whatever box the file opens with: its
    // reader takes a file for an MP4 by any box it knows among its first
    // ones ("junk" as well as "ftyp").
    const std::uint64_t claimed = boxes::RunClaims(file, 0, size);
    if (claimed <= static_cast<std::uint64_t>(size)) return std::nullopt;
    return ClaimBeyondTheFile("its fragments claim", PacketsText(claimed), size);
}

}  // namespace platform::ffmpeg
