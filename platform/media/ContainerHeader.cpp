/*
 * Serves FFmpeg a file through a custom AVIO context whose reads overwrite chosen four-byte type
 * codes with filler and stop at shownEnd, so the indexes read as skippable filler. Open tries this
 * header-only path first, for an AVI or an MP4, and falls back to OpenContainer when nothing is
 * hidden or the result is not usable. The AVIO context points at its HeaderOnly, so container_ is
 * freed before headerOnly_, which the members' declaration order gives. EstimatedSeconds adds an
 * estimate for a file that FFmpeg sees ending at shownEnd.
 */
#include "platform/media/ContainerHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/media/FileFigures.h"
#include "platform/media/HeaderOnlyFile.h"

namespace platform::ffmpeg {

namespace {

// FFmpeg's reads of a header read in part go through a buffer of this size.
constexpr int kHeaderBufferBytes = 16 * 1024;

}  // namespace

ContainerHeader::HeaderOnly::~HeaderOnly() {
    if (io) {
        // FFmpeg may replace the context's buffer, so the buffer freed is io->buffer and not the
        // one first allocated.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    if (fd >= 0) ::close(fd);
}

std::uint64_t ContainerHeader::HeaderOnly::ReadNumber(std::int64_t at, int bytes) {
    unsigned char data[8] = {};
    // Reads up to eight bytes as big-endian. A short read gives 0, which reads the same as a
    // stored zero.
    if (::pread(fd, data, static_cast<std::size_t>(bytes), at) != bytes) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data[i];
    return value;
}

bool ContainerHeader::HeaderOnly::OpenFile(const std::filesystem::path& path) {
    fd = boxes::OpenRegularFile(path, size);
    return size > 0;
}

int ContainerHeader::HeaderOnly::Read(std::uint8_t* out, int wanted) {
    // A shownEnd of 0 shows the whole file. Any read at or past the end reports end of file.
    const std::int64_t end = shownEnd > 0 ? shownEnd : size;
    if (position >= end) return AVERROR_EOF;
    wanted = static_cast<int>(std::min<std::int64_t>(wanted, end - position));
    const ssize_t got = ::pread(fd, out, static_cast<std::size_t>(wanted), position);
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    // Each entry is the file offset of a four-byte type code, and a code split across reads is
    // patched in parts. With a code hidden at 1000, a 4-byte read at 998 fills out[2] and out[3]
    // with filler[0] and filler[1], and the next read at 1002 fills the rest.
    for (std::int64_t type : hiddenTypes) {
        for (std::int64_t i = 0; i < 4; ++i) {
            const std::int64_t at = type + i - position;
            if (at >= 0 && at < got) out[at] = static_cast<std::uint8_t>(filler[i]);
        }
    }
    position += got;
    return static_cast<int>(got);
}

std::int64_t ContainerHeader::HeaderOnly::Seek(std::int64_t offset, int whence) {
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        // An offset taken from the file's figures may reach past the
        // range: refused as any place before the start.
        case SEEK_CUR:
            offset = CheckedSum(offset, position).value_or(-1);
            break;
        case SEEK_END:
            offset = CheckedSum(offset, size).value_or(-1);
            break;
        default:
            return AVERROR(EINVAL);
    }
    // A position past the end is accepted; the next Read then reports end of file.
    if (offset < 0) return AVERROR(EINVAL);
    position = offset;
    return position;
}

int ContainerHeader::HeaderOnly::ReadPacket(void* opaque, std::uint8_t* out, int wanted) {
    return static_cast<HeaderOnly*>(opaque)->Read(out, wanted);
}

std::int64_t ContainerHeader::HeaderOnly::SeekPacket(void* opaque, std::int64_t offset,
                                                     int whence) {
    return static_cast<HeaderOnly*>(opaque)->Seek(offset, whence);
}

ContainerHeader::~ContainerHeader() = default;

double ContainerHeader::EstimatedSeconds(const AVStream& sound) const {
    const double told = ffmpeg::EstimatedSeconds(*container_, sound);
    // FFmpeg's figure stands when it is positive, or when no bytes were held back from it.
    if (told > 0 || !headerOnly_ || headerOnly_->shownEnd <= 0) return told;
    // The fragments' bytes at the rate the first fragment's first packets
    // take, all tracks together, less the fragments' own indexes.
    const HeaderOnly& file = *headerOnly_;
    if (file.fragmentTracks.empty() || file.firstFragment.bytes <= 0) return 0;
    double bytesPerSecond = 0;
    for (const boxes::SampledPackets& track : file.fragmentTracks) {
        const AVStream* stream = nullptr;
        for (unsigned i = 0; i < container_->nb_streams; ++i) {
            // Tracks are matched to streams by stream id, and the last stream with that id wins. A
            // track with no stream, or with no time, makes the estimate 0.
            if (container_->streams[i]->id == static_cast<int>(track.trackId)) {
                stream = container_->streams[i];
            }
        }
        const double seconds =
            stream ? static_cast<double>(track.ticks) * av_q2d(stream->time_base) : 0;
        if (!(seconds > 0)) return 0;
        bytesPerSecond += static_cast<double>(track.bytes) / seconds;
    }
    if (!(bytesPerSecond > 0)) return 0;
    // Scales the bytes after shownEnd by the first fragment's share of packet data. For example,
    // 100 MB after the movie box, with a 1 MB fragment holding 0.98 MB of data, gives 98 MB; at
    // 16,000 bytes per second that is 6125 seconds.
    const double packetBytes = static_cast<double>(file.size - file.shownEnd) *
                               static_cast<double>(file.firstFragment.dataBytes) /
                               static_cast<double>(file.firstFragment.bytes);
    const double byRate = packetBytes / bytesPerSecond;
    // The index of the fragments that closes many such files tells where
    // the sound's last fragment ends, from where its first one starts.
    if (sound.id <= 0) return byRate;
    const auto trackId = static_cast<std::uint32_t>(sound.id);
    const std::optional<std::int64_t> end = headerOnly_->IndexedFragmentsEnd(trackId);
    if (!end) return byRate;
    std::int64_t start = 0;
    for (const boxes::SampledPackets& track : file.fragmentTracks) {
        if (track.trackId == trackId) start = track.startTicks;
    }
    // The span runs from the first fragment's start time to the indexed end, in the sound's time
    // base. A track missing from the first fragment starts at 0.
    const double indexed =
        static_cast<double>(SaturatingDifference(*end, start)) * av_q2d(sound.time_base);
    return indexed > 0 ? indexed : byRate;
}

FormatPtr ContainerHeader::TakeWhole() {
    // A header-only container reads through headerOnly_'s AVIO context and has no index to seek
    // with, so it stays here.
    if (headerOnly_) return nullptr;
    return std::move(container_);
}

std::unique_ptr<ContainerHeader> ContainerHeader::Open(const std::filesystem::path& path,
                                                       std::string* reason) {
    PrepareLibrary();
    std::unique_ptr<ContainerHeader> header(new ContainerHeader);
    auto only = std::make_unique<HeaderOnly>();
    // AVI is tried first. FindAviIndexes fails only when the first twelve bytes do not read as a
    // RIFF AVI, so an MP4 goes on to FindMovieTables.
    const bool headerFound =
        only->OpenFile(path) && (only->FindAviIndexes() || only->FindMovieTables());
    if (headerFound) {
        // A file whose header is found damaged is refused outright, without falling back to a
        // whole open.
        if (std::string damage = only->Damage(); !damage.empty()) {
            SetReason(reason, std::move(damage));
            return nullptr;
        }
    }
    // With nothing hidden and nothing held back, the header path has nothing to gain, and the file
    // opens whole.
    if (headerFound && (!only->hiddenTypes.empty() || only->shownEnd > 0)) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kHeaderBufferBytes));
        if (buffer) {
            only->io =
                avio_alloc_context(buffer, kHeaderBufferBytes, 0, only.get(),
                                   &HeaderOnly::ReadPacket, nullptr, &HeaderOnly::SeekPacket);
            // Once io exists, the destructor frees its buffer; until then it is freed here.
            if (!only->io) av_free(buffer);
        }
        AVFormatContext* raw = only->io ? avformat_alloc_context() : nullptr;
        if (raw) {
            raw->pb = only->io;
            // Frees raw when it fails.
            if (avformat_open_input(&raw, "", av_find_input_format(only->format), nullptr) >= 0) {
                FormatPtr container(raw);
                const bool readable = avformat_find_stream_info(container.get(), nullptr) >= 0;
                const int sound = readable ? SoundStreamIndex(*container) : -1;
                if (sound >= 0) only->CompleteFromFirstPacket(*container->streams[sound]);
                // A file with no sound stream is accepted; one with sound must also pass
                // CheckSoundFormat.
                if (readable && (sound < 0 ||
                                 CheckSoundFormat(*container->streams[sound]->codecpar, nullptr))) {
                    header->headerOnly_ = std::move(only);
                    header->container_ = std::move(container);
                    return header;
                }
            }
        }
    }
    // Anything else, or a file that its header alone does not describe,
    // opens whole (with the reasons of a file that cannot).
    only.reset();
    // A rejected container was already destroyed at the end of its block, before only and its AVIO
    // context. OpenContainer now supplies any reasons.
    header->container_ = OpenContainer(path, reason);
    if (!header->container_) return nullptr;
    return header;
}

}  // namespace platform::ffmpeg
