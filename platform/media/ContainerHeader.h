#pragma once
// A file's streams as its container's header describes them, read without
// what grows with the song. An MP4's header holds its sample tables, the
// index of every packet (over a megabyte for a 2-hour song), and an AVI
// points at its indexes from its header; FFmpeg reads them all as it opens
// the file. Here they are passed over unread, as the filler they then look
// like, so that the header costs the same few kilobytes whatever the song's
// length. A fragmented MP4 keeps each fragment's index beside its packets,
// after the movie box: FFmpeg sees the file end there. Other containers open
// as OpenContainer opens them. Private to platform/media; opened by
// Movie::Open, on the thread that opens the song (a worker of the load).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/FfmpegInput.h"

namespace platform::ffmpeg {

// Where an MP4 track's sound lies, as its own header tells.
struct Mp4TrackPlacement {
    // The silence the edit list opens with: its leading empty edits.
    double emptyEditSeconds = 0;
    // Where in the media its one edit of the media starts (in the media's
    // time units): 0 without an edit list, -1 for more than one edit of the
    // media, or more edits than are looked at (what lossless editors write:
    // FFmpeg's own handling of them decides which packets are decoded).
    std::int64_t mediaStart = 0;
    // The media's duration in its time units (its packets' times added up);
    // 0 when not told (a fragmented MP4's).
    std::int64_t mediaDuration = 0;
    // The movie is fragmented: its packets and their times are told by the
    // fragments that follow the movie box.
    bool fragmented = false;
    // The packets' durations in the sample table differ before the last
    // one (which may be cut short at the sound's end): a packet that lasts
    // longer than the sound it holds (a screen recorder's first sound packet
    // stretched to the second one, as a copy of its sound keeps it), or a
    // codec of frames of several sizes. The packets' times then tell no
    // length of the decoded sound.
    bool unevenDurations = false;
};

// The placement of an MP4's track (trackId as FFmpeg numbers the stream);
// nothing for a file that is no MP4 or has no such track. Reads a few box
// headers. Any thread.
std::optional<Mp4TrackPlacement> ReadMp4TrackPlacement(const std::filesystem::path& path,
                                                       int trackId);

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

    // The container's idea of the sound's length in seconds (see
    // ffmpeg::EstimatedSeconds). A fragmented MP4's movie box tells none:
    // where the index of its fragments at the file's end puts the sound's
    // last fragment's end, when the file has one that holds together with
    // it; else the fragments' bytes at the rate of the first fragment's
    // first packets (0 when they are not found).
    double EstimatedSeconds(const AVStream& sound) const;

    // The container, for a reader to start from, when it was opened whole;
    // nothing when only its header was read.
    FormatPtr TakeWhole();

  private:
    struct HeaderOnly;
    friend std::optional<Mp4TrackPlacement> ReadMp4TrackPlacement(const std::filesystem::path& path,
                                                                  int trackId);
    ContainerHeader() = default;

    std::unique_ptr<HeaderOnly> headerOnly_;  // outlives container_
    FormatPtr container_;
};

}  // namespace platform::ffmpeg
