/*
 * Serves byte ranges from a buffer of the file's bytes from start_, reading it anew at pos only
 * when the range lies outside what was last read.
 */
#include "platform/media/FileWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform::ffmpeg {

const std::uint8_t* FileWindow::Read(int file, std::int64_t pos, std::size_t size,
                                     std::size_t& got) {
    const bool inside =
        start_ >= 0 && pos >= start_ && static_cast<std::size_t>(pos - start_) + size <= length_;
    if (!inside) {
        // No further than the file's end as it is now: a short file's window
        // is no larger than the file.
        std::size_t left = windowBytes_;
        struct stat status {};
        if (::fstat(file, &status) == 0) {
            left = status.st_size > pos ? static_cast<std::size_t>(status.st_size - pos) : 0;
        }
        // At least size, so a large request still fits; a 100-byte file read at 40 for 16 bytes
        // gets a 60-byte window.
        bytes_.resize(std::max(std::min(windowBytes_, left), size));
        start_ = pos;
        length_ = 0;
        while (length_ < bytes_.size()) {
            const ssize_t n = ::pread(file, bytes_.data() + length_, bytes_.size() - length_,
                                      pos + static_cast<std::int64_t>(length_));
            // The file's end or a read error stops the filling; length_ keeps what arrived.
            if (n <= 0) break;
            length_ += static_cast<std::size_t>(n);
        }
    }
    const std::size_t offset = static_cast<std::size_t>(pos - start_);
    // Short of size only past what the window holds; zero when nothing is there.
    got = std::min(size, length_ - std::min(offset, length_));
    return bytes_.data() + offset;
}

}  // namespace platform::ffmpeg
