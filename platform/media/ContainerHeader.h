#pragma once
// A file's streams as its container's header describes them, read without
// what grows with the song. An MP4's header holds its sample tables, the
// index of every packet (over a megabyte for a 2-hour song), and an AVI
// points at its indexes from its header; FFmpeg reads them all as it opens
// the file. Here they are passed over unread, as the filler they then look
// like, so that the header costs the same few kilobytes whatever the song's
// length. Other containers open as OpenContainer opens them. Private to
// platform/media; opened by Movie::Open, on the GUI thread.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/FfmpegInput.h"

namespace platform::ffmpeg {

class ContainerHeader {
  public:
    // Nothing, with OpenContainer's reasons, when the file cannot be opened.
    static std::unique_ptr<ContainerHeader> Open(const std::filesystem::path& path,
                                                 std::string* reason);
    ~ContainerHeader();
    ContainerHeader(const ContainerHeader&) = delete;
    ContainerHeader& operator=(const ContainerHeader&) = delete;

    // The streams, their parameters and durations; read without its index,
    // it has no packet to seek to.
    const AVFormatContext& container() const { return *container_; }

    // The container, for a reader to start from, when it was opened whole;
    // nothing when only its header was read.
    FormatPtr TakeWhole();

  private:
    struct HeaderOnly;
    ContainerHeader() = default;

    std::unique_ptr<HeaderOnly> headerOnly_;  // outlives container_
    FormatPtr container_;
};

}  // namespace platform::ffmpeg
