#include "platform/media/ContainerHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/FileFigures.h"

namespace platform::ffmpeg {

namespace {

using FourCC = std::array<char, 4>;

// What a hidden index reads as: the filler each container skips unread.
constexpr FourCC kMp4Free{'f', 'r', 'e', 'e'};
constexpr FourCC kAviJunk{'J', 'U', 'N', 'K'};

bool Is(const FourCC& type, std::string_view name) {
    return std::string_view(type.data(), type.size()) == name;
}

bool IsAnyOf(const FourCC& type, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (Is(type, name)) return true;
    }
    return false;
}

// Boxes an MP4 or QuickTime file may begin with.
bool OpensAnMp4(const FourCC& type) {
    return IsAnyOf(type, {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"});
}

// The boxes on the way from the movie box to a track's sample tables.
constexpr std::array<std::string_view, 4> kWayToSampleTables{"trak", "mdia", "minf", "stbl"};

// A track's sample tables: the packets' sizes, places, times, key frames and
// groups. Its sample description ("stsd") stays: it holds the codec's setup.
bool IsSampleTable(const FourCC& type) {
    return IsAnyOf(type, {"stts", "ctts", "cslg", "stss", "stps", "sdtp", "stsc", "stsz", "stz2",
                          "stco", "co64", "sbgp", "sgpd", "subs", "saiz", "saio"});
}

// More boxes than any real header holds: a file that has them is left to
// FFmpeg as a whole.
constexpr int kMostBoxes = 4096;
constexpr int kBufferBytes = 16 * 1024;
// Edits looked at in an edit list, at most.
constexpr std::uint64_t kMostEdits = 64;
// Entries of packet durations looked at in a sample table, at most (a
// sound's table holds two or three: a run of equal durations, then the last
// packet's).
constexpr std::uint64_t kMostDurationEntries = 64;
// More than any AAC or MPEG audio packet holds (at most 768 bytes a channel
// for AAC, under 3 KB for MPEG audio).
constexpr std::int64_t kMostPacketBytes = 64 * 1024;

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint32_t LittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

struct Box {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t content = 0;
    FourCC type{};
};

// Where a track's first packet lies, as its tables tell: the first chunk's
// place and the first sample's size (-1 when not told).
struct FirstPacket {
    std::uint32_t trackId = 0;
    std::int64_t offset = -1;
    std::int64_t size = -1;
};

// Boxes that may stand between a fragmented MP4's movie box and its first
// fragment, and at most how many of them are looked through.
bool MayPrecedeFragments(const FourCC& type) {
    return IsAnyOf(type, {"free", "skip", "wide", "sidx", "styp", "prft", "emsg", "uuid", "udta"});
}
constexpr int kMostBoxesBeforeFragments = 16;

// A track fragment's header ("tfhd") flags: which optional fields follow.
constexpr std::uint32_t kTfhdBaseOffset = 0x1;
constexpr std::uint32_t kTfhdDescriptionIndex = 0x2;
constexpr std::uint32_t kTfhdDefaultDuration = 0x8;
constexpr std::uint32_t kTfhdDefaultSize = 0x10;
constexpr std::uint32_t kTfhdBaseIsFragment = 0x20000;
// A track run's ("trun") flags.
constexpr std::uint32_t kTrunDataOffset = 0x1;
constexpr std::uint32_t kTrunFirstFlags = 0x4;
constexpr std::uint32_t kTrunDuration = 0x100;
constexpr std::uint32_t kTrunSize = 0x200;
constexpr std::uint32_t kTrunFlags = 0x400;
constexpr std::uint32_t kTrunTimeOffset = 0x800;
// The first packets of a fragment's run whose sizes and durations are
// read: enough seconds of sound to tell its bit rate.
constexpr std::uint64_t kSampledPackets = 512;

// A fragmented MP4's defaults for a track's packets (-1: not told).
struct TrackDefaults {
    std::uint32_t trackId = 0;
    std::int64_t duration = -1;
    std::int64_t size = -1;
};

// The first packets of a track in a fragment: their bytes and their time
// in the track's units.
struct SampledPackets {
    std::uint32_t trackId = 0;
    std::int64_t bytes = 0;
    std::int64_t ticks = 0;
};

// Codecs whose sample description may understate the sound: AAC whose
// header leaves its spectral band replication (twice the rate) or parametric
// stereo (two channels of one) to the stream, MPEG audio whose description
// holds a default channel count. Their first packet tells.
bool FirstPacketTellsMore(AVCodecID codec) {
    return codec == AV_CODEC_ID_AAC || codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 ||
           codec == AV_CODEC_ID_MP3;
}

}  // namespace

// The file as FFmpeg reads it: the bytes as they are, but for the type of
// every part of its index, which reads as the container's filler.
struct ContainerHeader::HeaderOnly {
    int fd = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    const char* format = nullptr;           // FFmpeg's name of the container
    FourCC filler{};                        // what a hidden part's type reads as
    std::vector<std::int64_t> hiddenTypes;  // file offsets of the hidden parts' types
    std::vector<FirstPacket> firstPackets;  // one a track, in the file's order
    // A fragmented MP4's packets and their indexes follow its movie box:
    // FFmpeg is shown the file up to there (-1: all of it).
    std::int64_t shownEnd = -1;
    // A fragmented MP4's defaults for its tracks' packets.
    std::vector<TrackDefaults> trackDefaults;
    // Its first fragment, and the first packets of each of its tracks in it.
    struct {
        std::int64_t bytes = 0;      // the fragment with its packets
        std::int64_t dataBytes = 0;  // the packets alone
        // The bytes its runs' first packets claim, all tracks together.
        std::int64_t claimedBytes = 0;
    } firstFragment;
    std::vector<SampledPackets> fragmentTracks;
    AVIOContext* io = nullptr;
    int boxesSeen = 0;

    ~HeaderOnly() {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    bool ReadBox(std::int64_t at, std::int64_t limit, Box& box) {
        if (++boxesSeen > kMostBoxes || limit - at < 8) return false;
        unsigned char head[16];
        const ssize_t got = ::pread(fd, head, sizeof head, at);
        if (got < 8) return false;
        std::uint64_t length = BigEndian32(head);
        std::int64_t headerBytes = 8;
        if (length == 1) {
            if (got < 16) return false;
            length = (std::uint64_t{BigEndian32(head + 8)} << 32) | BigEndian32(head + 12);
            headerBytes = 16;
        } else if (length == 0) {
            length = static_cast<std::uint64_t>(limit - at);  // to the end
        }
        if (length < static_cast<std::uint64_t>(headerBytes) ||
            length > static_cast<std::uint64_t>(limit - at)) {
            return false;
        }
        box.start = at;
        box.end = at + static_cast<std::int64_t>(length);
        box.content = at + headerBytes;
        std::memcpy(box.type.data(), head + 4, 4);
        return true;
    }

    // The big-endian number of bytes bytes (4 or 8) at offset at; 0 when
    // the file ends first.
    std::uint64_t ReadNumber(std::int64_t at, int bytes) {
        unsigned char data[8] = {};
        if (::pread(fd, data, static_cast<std::size_t>(bytes), at) != bytes) return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | data[i];
        return value;
    }

    // Opens path for reading; false when it is no regular file with bytes.
    bool OpenFile(const std::filesystem::path& path) {
        // Not blocking: a pipe put in the file's place is refused below.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) size = info.st_size;
        return size > 0;
    }

    // The version in the first byte of a full box's content.
    int Version(const Box& box) { return static_cast<int>(ReadNumber(box.content, 4) >> 24); }

    // Where the sound of the track trackId lies (see Mp4TrackPlacement);
    // nothing when the file is no MP4 or has no such track.
    std::optional<Mp4TrackPlacement> PlacementOf(std::uint32_t trackId) {
        Box movie;
        for (std::int64_t at = 0;; at = movie.end) {
            if (at >= size || !ReadBox(at, size, movie)) return std::nullopt;
            if (at == 0 && !OpensAnMp4(movie.type)) return std::nullopt;
            if (Is(movie.type, "moov")) break;
        }
        std::uint64_t movieScale = 0;
        std::optional<Mp4TrackPlacement> placement;
        bool fragmented = false;
        Box box;
        for (std::int64_t at = movie.content; movie.end - at >= 8; at = box.end) {
            if (!ReadBox(at, movie.end, box)) return std::nullopt;
            if (Is(box.type, "mvhd")) {
                movieScale = ReadNumber(box.content + (Version(box) == 1 ? 20 : 12), 4);
            } else if (Is(box.type, "trak") && movieScale > 0 && !placement) {
                placement = TrackPlacement(box, trackId, movieScale);
            } else if (Is(box.type, "mvex")) {
                fragmented = true;
            }
        }
        if (placement) placement->fragmented = fragmented;
        return placement;
    }

    // The placement of the track box track; nothing when it is not the
    // track trackId.
    std::optional<Mp4TrackPlacement> TrackPlacement(const Box& track, std::uint32_t trackId,
                                                    std::uint64_t movieScale) {
        Mp4TrackPlacement placement;
        bool ours = false;
        Box box;
        for (std::int64_t at = track.content; track.end - at >= 8; at = box.end) {
            if (!ReadBox(at, track.end, box)) break;
            if (Is(box.type, "tkhd")) {
                ours = ReadNumber(box.content + (Version(box) == 1 ? 20 : 12), 4) == trackId;
                if (!ours) return std::nullopt;
            } else if (Is(box.type, "edts")) {
                Box list;
                if (ReadBox(box.content, box.end, list) && Is(list.type, "elst")) {
                    ReadEdits(list, movieScale, placement);
                }
            } else if (Is(box.type, "mdia")) {
                Box header;
                for (std::int64_t h = box.content; box.end - h >= 8; h = header.end) {
                    if (!ReadBox(h, box.end, header)) break;
                    if (!Is(header.type, "mdhd")) continue;
                    // Times, scale and duration: 32-bit in version 0, the
                    // times and the duration 64-bit in version 1. A
                    // duration past the signed range is none told.
                    const bool wide = Version(header) == 1;
                    const std::uint64_t duration =
                        ReadNumber(header.content + (wide ? 24 : 16), wide ? 8 : 4);
                    placement.mediaDuration =
                        std::in_range<std::int64_t>(duration) ? std::int64_t(duration) : 0;
                }
                placement.unevenDurations = UnevenDurations(box);
            }
        }
        if (!ours) return std::nullopt;
        return placement;
    }

    // Whether the packets' durations in the sample table of the media box
    // media differ before the last one (see Mp4TrackPlacement).
    bool UnevenDurations(const Box& media) {
        Box tables;
        if (!FindBelow(media, {"minf", "stbl", "stts"}, tables)) return false;
        // Entries of a packet count and their duration.
        const std::uint64_t count = ReadNumber(tables.content + 4, 4);
        if (count > kMostDurationEntries) return true;
        std::int64_t entry = tables.content + 8;
        const std::uint64_t first = ReadNumber(entry + 4, 4);
        for (std::uint64_t i = 1; i + 1 < count && entry + 16 <= tables.end; ++i) {
            entry += 8;
            if (ReadNumber(entry + 4, 4) != first) return true;
        }
        // The last entry may hold the last packet alone, cut short at the
        // sound's end; anything before it lasts as the first ones do.
        if (count >= 2) {
            const std::int64_t last = tables.content + 8 + 8 * static_cast<std::int64_t>(count - 1);
            if (last + 8 <= tables.end && ReadNumber(last, 4) > 1 &&
                ReadNumber(last + 4, 4) != first) {
                return true;
            }
        }
        return false;
    }

    // The box found through the types of way below parent.
    bool FindBelow(const Box& parent, std::initializer_list<std::string_view> way, Box& found) {
        Box within = parent;
        for (std::string_view type : way) {
            bool seen = false;
            for (std::int64_t at = within.content; within.end - at >= 8; at = found.end) {
                if (!ReadBox(at, within.end, found)) return false;
                if (Is(found.type, type)) {
                    seen = true;
                    break;
                }
            }
            if (!seen) return false;
            within = found;
        }
        return true;
    }

    // The empty edits an edit list opens with and where its one edit of
    // the media starts.
    void ReadEdits(const Box& list, std::uint64_t movieScale, Mp4TrackPlacement& placement) {
        // Entries of segment duration, media time and rate: 32-bit times in
        // version 0, 64-bit in version 1.
        const int timeBytes = Version(list) == 1 ? 8 : 4;
        const std::int64_t entryBytes = 2 * timeBytes + 4;
        const std::uint64_t count = ReadNumber(list.content + 4, 4);
        const std::uint64_t none = timeBytes == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
        std::uint64_t empty = 0;
        int mediaEdits = 0;
        std::int64_t entry = list.content + 8;
        for (std::uint64_t i = 0; i < std::min(count, kMostEdits) && entry + entryBytes <= list.end;
             ++i, entry += entryBytes) {
            const std::uint64_t mediaTime = ReadNumber(entry + timeBytes, timeBytes);
            if (mediaTime == none) {
                if (mediaEdits == 0) empty = SaturatingSum(empty, ReadNumber(entry, timeBytes));
                continue;
            }
            // A media time past the signed range is no place in the media.
            if (++mediaEdits == 1) {
                placement.mediaStart =
                    std::in_range<std::int64_t>(mediaTime) ? std::int64_t(mediaTime) : -1;
            }
        }
        placement.emptyEditSeconds = static_cast<double>(empty) / static_cast<double>(movieScale);
        if (mediaEdits != 1 || count > kMostEdits) placement.mediaStart = -1;
    }

    // What a track's header ("tkhd") and tables tell of its first packet.
    void NoteFirstPacket(const Box& box) {
        if (firstPackets.empty()) return;
        FirstPacket& first = firstPackets.back();
        // Every box here opens with a version byte and three bytes of flags.
        const int version = static_cast<int>(ReadNumber(box.content, 4) >> 24);
        const std::int64_t entries = box.content + 4;
        if (Is(box.type, "tkhd")) {
            first.trackId =
                static_cast<std::uint32_t>(ReadNumber(box.content + (version == 1 ? 20 : 12), 4));
        } else if (Is(box.type, "stco") && ReadNumber(entries, 4) > 0) {
            first.offset = static_cast<std::int64_t>(ReadNumber(entries + 4, 4));
        } else if (Is(box.type, "co64") && ReadNumber(entries, 4) > 0) {
            const std::uint64_t offset = ReadNumber(entries + 4, 8);
            if (offset < static_cast<std::uint64_t>(size)) first.offset = std::int64_t(offset);
        } else if (Is(box.type, "stsz") && ReadNumber(entries + 4, 4) > 0) {
            const std::uint64_t each = ReadNumber(entries, 4);
            first.size = static_cast<std::int64_t>(each ? each : ReadNumber(entries + 8, 4));
        }
    }

    // Notes the sample tables inside [from, to), the content of a box depth
    // steps on the way from the movie box to them; false when a box does not
    // fit its parent.
    bool FindTables(std::int64_t from, std::int64_t to, std::size_t depth) {
        const bool inSampleTable = depth == kWayToSampleTables.size();
        Box box;
        for (std::int64_t at = from; at < to; at = box.end) {
            // A few padding bytes may close a box's content.
            if (to - at < 8) return true;
            if (!ReadBox(at, to, box)) return false;
            if (Is(box.type, "tkhd") || (inSampleTable && IsSampleTable(box.type))) {
                NoteFirstPacket(box);
            }
            if (depth == 0 && Is(box.type, "mvex") && !FindTrackDefaults(box)) return false;
            if (inSampleTable) {
                if (IsSampleTable(box.type)) Hide(box.start + 4);
            } else if (Is(box.type, kWayToSampleTables[depth])) {
                if (depth == 0) firstPackets.emplace_back();
                if (!FindTables(box.content, box.end, depth + 1)) return false;
            }
        }
        return true;
    }

    // Completes the sound's rate and channels from its first packet, as
    // FFmpeg does when it opens a file whole; as described when the packet
    // cannot be read or decoded.
    void CompleteFromFirstPacket(AVStream& sound) {
        AVCodecParameters& params = *sound.codecpar;
        if (!FirstPacketTellsMore(params.codec_id)) return;
        const FirstPacket* first = nullptr;
        for (const FirstPacket& track : firstPackets) {
            if (track.trackId == static_cast<std::uint32_t>(sound.id)) first = &track;
        }
        if (!first || first->offset < 0 || first->size <= 0 || first->size > kMostPacketBytes) {
            return;
        }
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        CodecPtr decoder = OpenStreamDecoder(sound, nullptr);
        if (!packet || !frame || !decoder || av_new_packet(packet.get(), int(first->size)) < 0 ||
            ::pread(fd, packet->data, static_cast<std::size_t>(first->size), first->offset) !=
                first->size) {
            return;
        }
        if (avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
            avcodec_receive_frame(decoder.get(), frame.get()) < 0) {
            return;
        }
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return;
        params.sample_rate = frame->sample_rate;
        av_channel_layout_uninit(&params.ch_layout);
        av_channel_layout_copy(&params.ch_layout, &frame->ch_layout);
    }

    void Hide(std::int64_t type) { hiddenTypes.push_back(type); }

    FirstPacket* FirstPacketOf(std::uint32_t trackId) {
        for (FirstPacket& track : firstPackets) {
            if (track.trackId == trackId) return &track;
        }
        return nullptr;
    }

    // The movie's fragments' defaults ("mvex", whose presence makes the file
    // a fragmented one): each track's default packet duration and size.
    bool FindTrackDefaults(const Box& extends) {
        shownEnd = 0;  // set once the movie box's end is known
        Box box;
        for (std::int64_t at = extends.content; at < extends.end; at = box.end) {
            if (extends.end - at < 8) return true;
            if (!ReadBox(at, extends.end, box)) return false;
            // "trex": version and flags, track, description, duration, size.
            if (Is(box.type, "trex") && box.end - box.content >= 20) {
                trackDefaults.push_back(
                    {static_cast<std::uint32_t>(ReadNumber(box.content + 4, 4)),
                     static_cast<std::int64_t>(ReadNumber(box.content + 12, 4)),
                     static_cast<std::int64_t>(ReadNumber(box.content + 16, 4))});
            }
        }
        return true;
    }

    // The first fragment after the movie box (which ends at from): where
    // each track's first packet lies, and the bytes and time of its first
    // packets, for the estimate of the length. Nothing when the fragment is
    // not found.
    void FindFirstFragment(std::int64_t from) {
        Box box;
        std::int64_t at = from;
        for (int i = 0;; ++i, at = box.end) {
            if (i == kMostBoxesBeforeFragments || !ReadBox(at, size, box)) return;
            if (Is(box.type, "moof")) break;
            if (!MayPrecedeFragments(box.type)) return;
        }
        const Box fragment = box;
        Box data;
        if (!ReadBox(fragment.end, size, data) || !Is(data.type, "mdat")) return;
        firstFragment.bytes = data.end - fragment.start;
        firstFragment.dataBytes = data.end - data.content;
        bool firstOfFragment = true;
        for (at = fragment.content; fragment.end - at >= 8; at = box.end) {
            if (!ReadBox(at, fragment.end, box)) break;
            if (!Is(box.type, "traf")) continue;
            ReadTrackFragment(fragment, box, firstOfFragment);
            firstOfFragment = false;
        }
        for (const SampledPackets& track : fragmentTracks) {
            firstFragment.claimedBytes = SaturatingSum(firstFragment.claimedBytes, track.bytes);
        }
    }

    // Why the file cannot be read as its header claims; empty when nothing
    // was found wrong. A first fragment whose packets claim more bytes than
    // the file holds is damaged: FFmpeg reads its packets one after another
    // up to the first one the file does not hold and gives up on the rest
    // there, while a reader that seeks finds the later fragments, so the
    // readers of the sound would not agree on it.
    std::string Damage() const {
        if (firstFragment.claimedBytes <= size) return {};
        return "The file is damaged: its first fragment claims " +
               SizeText(firstFragment.claimedBytes) + " of sound, and the file holds " +
               SizeText(size) + ".";
    }

    // A count of bytes as a reader takes it in: "2048.0 MB", "41 KB".
    static std::string SizeText(std::int64_t bytes) {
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

    void ReadTrackFragment(const Box& fragment, const Box& trackFragment, bool firstOfFragment) {
        SampledPackets sampled;
        TrackDefaults defaults;
        std::int64_t base = -1;
        Box box;
        for (std::int64_t at = trackFragment.content; trackFragment.end - at >= 8; at = box.end) {
            if (!ReadBox(at, trackFragment.end, box)) return;
            const auto flags = static_cast<std::uint32_t>(ReadNumber(box.content, 4) & 0xFFFFFF);
            if (Is(box.type, "tfhd")) {
                sampled.trackId = static_cast<std::uint32_t>(ReadNumber(box.content + 4, 4));
                for (const TrackDefaults& track : trackDefaults) {
                    if (track.trackId == sampled.trackId) defaults = track;
                }
                std::int64_t field = box.content + 8;
                if (flags & kTfhdBaseOffset) {
                    // Past the signed range: no place in the file (not told).
                    const std::uint64_t told = ReadNumber(field, 8);
                    base = std::in_range<std::int64_t>(told) ? std::int64_t(told) : -1;
                    field += 8;
                } else if ((flags & kTfhdBaseIsFragment) || firstOfFragment) {
                    base = fragment.start;
                }
                if (flags & kTfhdDescriptionIndex) field += 4;
                if (flags & kTfhdDefaultDuration) {
                    defaults.duration = static_cast<std::int64_t>(ReadNumber(field, 4));
                    field += 4;
                }
                if (flags & kTfhdDefaultSize) {
                    defaults.size = static_cast<std::int64_t>(ReadNumber(field, 4));
                }
            } else if (Is(box.type, "trun") && sampled.trackId != 0) {
                ReadTrackRun(box, flags, base, defaults, sampled);
                return;
            }
        }
    }

    // A track fragment's first run: its first packets' sizes and durations.
    void ReadTrackRun(const Box& run, std::uint32_t flags, std::int64_t base,
                      const TrackDefaults& defaults, SampledPackets& sampled) {
        const std::uint64_t count = ReadNumber(run.content + 4, 4);
        std::int64_t field = run.content + 8;
        // A base and a run's offset that add up past the signed range place
        // the run nowhere in the file.
        std::int64_t offset = base;
        if (flags & kTrunDataOffset) {
            offset = CheckedSum<std::int64_t>(base, static_cast<std::int32_t>(ReadNumber(field, 4)))
                         .value_or(-1);
            field += 4;
        }
        if (flags & kTrunFirstFlags) field += 4;
        // Each entry: its duration, size, flags and time offset, as told.
        const bool durations = flags & kTrunDuration;
        const bool sizes = flags & kTrunSize;
        const int entryBytes = 4 * (int{durations} + int{sizes} + int{(flags & kTrunFlags) != 0} +
                                    int{(flags & kTrunTimeOffset) != 0});
        const auto entries =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, kSampledPackets));
        std::vector<unsigned char> table(entries * static_cast<std::size_t>(entryBytes));
        if (entries == 0 || field + static_cast<std::int64_t>(table.size()) > run.end ||
            (!table.empty() && ::pread(fd, table.data(), table.size(), field) !=
                                   static_cast<ssize_t>(table.size()))) {
            return;
        }
        std::int64_t firstSize = -1;
        for (std::size_t i = 0; i < entries; ++i) {
            const unsigned char* entry = table.data() + i * static_cast<std::size_t>(entryBytes);
            const std::int64_t duration = durations ? BigEndian32(entry) : defaults.duration;
            const std::int64_t bytes =
                sizes ? BigEndian32(entry + (durations ? 4 : 0)) : defaults.size;
            if (duration < 0 || bytes < 0) return;
            if (i == 0) firstSize = bytes;
            sampled.ticks += duration;
            sampled.bytes += bytes;
        }
        fragmentTracks.push_back(sampled);
        FirstPacket* first = FirstPacketOf(sampled.trackId);
        if (first && first->offset < 0 && base >= 0 && offset >= 0 && offset < size) {
            first->offset = offset;
            first->size = firstSize;
        }
    }

    // The sample tables of the file's movie box; false when the file is no
    // MP4 this can read in part.
    bool FindMovieTables() {
        Box box;
        for (std::int64_t at = 0; at < size; at = box.end) {
            if (!ReadBox(at, size, box)) return false;
            if (at == 0 && !OpensAnMp4(box.type)) return false;
            if (Is(box.type, "moov")) {
                format = "mov";
                filler = kMp4Free;
                if (!FindTables(box.content, box.end, 0)) return false;
                if (shownEnd == 0) {
                    shownEnd = box.end;
                    FindFirstFragment(box.end);
                }
                return true;
            }
        }
        return false;
    }

    // An AVI chunk at at within [at, limit): its type, and its data's extent
    // (padded to an even size, as chunks are); false when it does not fit.
    bool ReadChunk(std::int64_t at, std::int64_t limit, Box& chunk) {
        if (++boxesSeen > kMostBoxes || limit - at < 8) return false;
        unsigned char head[8];
        if (::pread(fd, head, sizeof head, at) != 8) return false;
        const std::int64_t length = LittleEndian32(head + 4);
        chunk.start = at;
        chunk.content = at + 8;
        // The last chunk of a file cut short ends with the file.
        chunk.end = std::min(chunk.content + length + (length & 1), limit);
        std::memcpy(chunk.type.data(), head, 4);
        return true;
    }

    // The list type of the list chunk chunk ("hdrl", "strl", "movi"...).
    FourCC ListType(const Box& chunk) {
        FourCC type{};
        if (chunk.end - chunk.content >= 4) {
            (void)::pread(fd, type.data(), 4, chunk.content);
        }
        return type;
    }

    // The index of an AVI file (OpenDML's super indexes in the stream
    // headers, which point at index chunks all over the file, and the
    // index after the packets); false when the file is no AVI.
    bool FindAviIndexes() {
        unsigned char head[12];
        if (::pread(fd, head, sizeof head, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
            std::memcmp(head + 8, "AVI ", 4) != 0) {
            return false;
        }
        format = "avi";
        filler = kAviJunk;
        const std::int64_t riffEnd =
            std::min<std::int64_t>(8 + std::int64_t{LittleEndian32(head + 4)}, size);
        Box chunk;
        for (std::int64_t at = 12; at < riffEnd; at = chunk.end) {
            if (!ReadChunk(at, riffEnd, chunk)) return true;  // what follows is no index
            if (Is(chunk.type, "idx1")) Hide(chunk.start);
            if (!Is(chunk.type, "LIST") || !Is(ListType(chunk), "hdrl")) continue;
            Box inHeader;
            for (std::int64_t h = chunk.content + 4; h < chunk.end; h = inHeader.end) {
                if (!ReadChunk(h, chunk.end, inHeader)) break;
                if (!Is(inHeader.type, "LIST") || !Is(ListType(inHeader), "strl")) continue;
                Box inStream;
                for (std::int64_t s = inHeader.content + 4; s < inHeader.end; s = inStream.end) {
                    if (!ReadChunk(s, inHeader.end, inStream)) break;
                    if (Is(inStream.type, "indx")) Hide(inStream.start);
                }
            }
        }
        return true;
    }

    int Read(std::uint8_t* out, int wanted) {
        const std::int64_t end = shownEnd > 0 ? shownEnd : size;
        if (position >= end) return AVERROR_EOF;
        wanted = static_cast<int>(std::min<std::int64_t>(wanted, end - position));
        const ssize_t got = ::pread(fd, out, static_cast<std::size_t>(wanted), position);
        if (got < 0) return AVERROR(errno);
        if (got == 0) return AVERROR_EOF;
        for (std::int64_t type : hiddenTypes) {
            for (std::int64_t i = 0; i < 4; ++i) {
                const std::int64_t at = type + i - position;
                if (at >= 0 && at < got) out[at] = static_cast<std::uint8_t>(filler[i]);
            }
        }
        position += got;
        return static_cast<int>(got);
    }

    std::int64_t Seek(std::int64_t offset, int whence) {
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
        if (offset < 0) return AVERROR(EINVAL);
        position = offset;
        return position;
    }

    static int ReadPacket(void* opaque, std::uint8_t* out, int wanted) {
        return static_cast<HeaderOnly*>(opaque)->Read(out, wanted);
    }
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
        return static_cast<HeaderOnly*>(opaque)->Seek(offset, whence);
    }
};

ContainerHeader::~ContainerHeader() = default;

std::optional<Mp4TrackPlacement> ReadMp4TrackPlacement(const std::filesystem::path& path,
                                                       int trackId) {
    ContainerHeader::HeaderOnly file;
    if (trackId <= 0 || !file.OpenFile(path)) return std::nullopt;
    return file.PlacementOf(static_cast<std::uint32_t>(trackId));
}

double ContainerHeader::EstimatedSeconds(const AVStream& sound) const {
    const double told = ffmpeg::EstimatedSeconds(*container_, sound);
    if (told > 0 || !headerOnly_ || headerOnly_->shownEnd <= 0) return told;
    // The fragments' bytes at the rate the first fragment's first packets
    // take, all tracks together, less the fragments' own indexes.
    const HeaderOnly& file = *headerOnly_;
    if (file.fragmentTracks.empty() || file.firstFragment.bytes <= 0) return 0;
    double bytesPerSecond = 0;
    for (const SampledPackets& track : file.fragmentTracks) {
        const AVStream* stream = nullptr;
        for (unsigned i = 0; i < container_->nb_streams; ++i) {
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
    const double packetBytes = static_cast<double>(file.size - file.shownEnd) *
                               static_cast<double>(file.firstFragment.dataBytes) /
                               static_cast<double>(file.firstFragment.bytes);
    return packetBytes / bytesPerSecond;
}

FormatPtr ContainerHeader::TakeWhole() {
    if (headerOnly_) return nullptr;
    return std::move(container_);
}

std::unique_ptr<ContainerHeader> ContainerHeader::Open(const std::filesystem::path& path,
                                                       std::string* reason) {
    SilenceLibraryLog();
    std::unique_ptr<ContainerHeader> header(new ContainerHeader);
    auto only = std::make_unique<HeaderOnly>();
    const bool headerFound =
        only->OpenFile(path) && (only->FindAviIndexes() || only->FindMovieTables());
    if (headerFound) {
        if (std::string damage = only->Damage(); !damage.empty()) {
            SetReason(reason, std::move(damage));
            return nullptr;
        }
    }
    if (headerFound && (!only->hiddenTypes.empty() || only->shownEnd > 0)) {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (buffer) {
            only->io =
                avio_alloc_context(buffer, kBufferBytes, 0, only.get(), &HeaderOnly::ReadPacket,
                                   nullptr, &HeaderOnly::SeekPacket);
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
    header->container_ = OpenContainer(path, reason);
    if (!header->container_) return nullptr;
    return header;
}

}  // namespace platform::ffmpeg
