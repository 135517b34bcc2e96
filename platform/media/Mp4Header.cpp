// The header of an MP4 or QuickTime file, read without its sample tables:
// the movie box, with each track's tables hidden, and for a fragmented movie
// its first fragment and the index of its fragments at the file's end. The
// thread that opens the header (a worker of the song's load); the placement
// of a track's sound, any thread.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/FileFigures.h"
#include "platform/media/HeaderOnlyFile.h"
#include "platform/media/Mp4Fragments.h"

namespace platform::ffmpeg {

namespace {

using namespace boxes;

// What a hidden index reads as: the filler an MP4's reader skips unread.
constexpr FourCC kMp4Free{'f', 'r', 'e', 'e'};

// The boxes on the way from the movie box to a track's sample tables.
constexpr std::array<std::string_view, 4> kWayToSampleTables{"trak", "mdia", "minf", "stbl"};

// A track's sample tables: the packets' sizes, places, times, key frames and
// groups. Its sample description ("stsd") stays: it holds the codec's setup.
bool IsSampleTable(const FourCC& type) {
    return IsAnyOf(type, {"stts", "ctts", "cslg", "stss", "stps", "sdtp", "stsc", "stsz", "stz2",
                          "stco", "co64", "sbgp", "sgpd", "subs", "saiz", "saio"});
}

// Edits looked at in an edit list, at most.
constexpr std::uint64_t kMostEdits = 64;
// Entries of packet durations looked at in a sample table, at most (a
// sound's table holds two or three: a run of equal durations, then the last
// packet's).
constexpr std::uint64_t kMostDurationEntries = 64;
// More than any AAC or MPEG audio packet holds (at most 768 bytes a channel
// for AAC, under 3 KB for MPEG audio).
constexpr std::int64_t kMostPacketBytes = 64 * 1024;

// Boxes that may stand between a fragmented MP4's movie box and its first
// fragment, and at most how many of them are looked through.
bool MayPrecedeFragments(const FourCC& type) {
    return IsAnyOf(type, {"free", "skip", "wide", "sidx", "styp", "prft", "emsg", "uuid", "udta"});
}
constexpr int kMostBoxesBeforeFragments = 16;

// The first packets of a fragment's run whose sizes and durations are
// read: enough seconds of sound to tell its bit rate.
constexpr std::uint64_t kSampledPackets = 512;

// The box that closes a fragmented MP4 with an index of its fragments
// ("mfro"): its header, version and flags, and the index's size.
constexpr std::int64_t kIndexEndBytes = 16;
// Boxes looked at in the index of the fragments: one a track, and the
// closing one.
constexpr int kMostIndexBoxes = 16;
// A track's index of fragments ("tfra") before its entries.
constexpr std::int64_t kFragmentIndexHeadBytes = 16;
// The most bytes of the last fragment's runs read for its packets'
// durations: a few seconds of sound hold a few hundred packets.
constexpr std::int64_t kMostIndexedRunBytes = 64 * 1024;

// Codecs whose sample description may understate the sound: AAC whose
// header leaves its spectral band replication (twice the rate) or parametric
// stereo (two channels of one) to the stream, MPEG audio whose description
// holds a default channel count. Their first packet tells.
bool FirstPacketTellsMore(AVCodecID codec) {
    return codec == AV_CODEC_ID_AAC || codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 ||
           codec == AV_CODEC_ID_MP3;
}

}  // namespace

std::optional<Mp4TrackPlacement> ReadMp4TrackPlacement(const std::filesystem::path& path,
                                                       int trackId) {
    ContainerHeader::HeaderOnly file;
    if (trackId <= 0 || !file.OpenFile(path)) return std::nullopt;
    return file.PlacementOf(static_cast<std::uint32_t>(trackId));
}

bool ContainerHeader::HeaderOnly::ReadBox(std::int64_t at, std::int64_t limit, Box& box) {
    if (++boxesSeen > kMostHeaderBoxes || limit - at < 8) return false;
    unsigned char head[16];
    const ssize_t got = ::pread(fd, head, sizeof head, at);
    return boxes::ParseBox(head, got, at, limit, box);
}

bool ContainerHeader::HeaderOnly::ReadBoxAsRead(std::int64_t at, std::int64_t limit, Box& box) {
    if (++boxesSeen > kMostHeaderBoxes || limit - at < 8) return false;
    unsigned char head[16];
    const ssize_t got = ::pread(fd, head, sizeof head, at);
    return boxes::ParseBoxAsRead(head, got, at, limit, box);
}

std::optional<std::uint32_t> ContainerHeader::HeaderOnly::Number32(std::int64_t at) {
    unsigned char bytes[4];
    if (at < 0 || ::pread(fd, bytes, sizeof bytes, at) != 4) return std::nullopt;
    return BigEndian32(bytes);
}

std::optional<Mp4TrackPlacement> ContainerHeader::HeaderOnly::PlacementOf(std::uint32_t trackId) {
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

std::optional<Mp4TrackPlacement> ContainerHeader::HeaderOnly::TrackPlacement(
    const Box& track, std::uint32_t trackId, std::uint64_t movieScale) {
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

bool ContainerHeader::HeaderOnly::UnevenDurations(const Box& media) {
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
        if (last + 8 <= tables.end && ReadNumber(last, 4) > 1 && ReadNumber(last + 4, 4) != first) {
            return true;
        }
    }
    return false;
}

bool ContainerHeader::HeaderOnly::FindBelow(const Box& parent,
                                            std::initializer_list<std::string_view> way,
                                            Box& found) {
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

void ContainerHeader::HeaderOnly::ReadEdits(const Box& list, std::uint64_t movieScale,
                                            Mp4TrackPlacement& placement) {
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

void ContainerHeader::HeaderOnly::NoteFirstPacket(const Box& box) {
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

bool ContainerHeader::HeaderOnly::FindTables(std::int64_t from, std::int64_t to,
                                             std::size_t depth) {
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

void ContainerHeader::HeaderOnly::CompleteFromFirstPacket(AVStream& sound) {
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

FirstPacket* ContainerHeader::HeaderOnly::FirstPacketOf(std::uint32_t trackId) {
    for (FirstPacket& track : firstPackets) {
        if (track.trackId == trackId) return &track;
    }
    return nullptr;
}

bool ContainerHeader::HeaderOnly::FindTrackDefaults(const Box& extends) {
    shownEnd = 0;  // set once the movie box's end is known
    Box box;
    for (std::int64_t at = extends.content; at < extends.end; at = box.end) {
        if (extends.end - at < 8) return true;
        if (!ReadBox(at, extends.end, box)) return false;
        // "trex": version and flags, track, description, duration, size.
        if (Is(box.type, "trex") && box.end - box.content >= 20) {
            trackDefaults.push_back({static_cast<std::uint32_t>(ReadNumber(box.content + 4, 4)),
                                     static_cast<std::int64_t>(ReadNumber(box.content + 12, 4)),
                                     static_cast<std::int64_t>(ReadNumber(box.content + 16, 4))});
        }
    }
    return true;
}

void ContainerHeader::HeaderOnly::FindFirstFragment(std::int64_t from) {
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
    // Its runs wherever FFmpeg reads them, not only in its track fragments.
    firstFragment.claimedPackets = RunClaims(*this, fragment.content, fragment.end);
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

// A first fragment whose runs claim more packets than the file has bytes,
// or whose packets claim more bytes than the file holds, is damaged. Of the
// latter, FFmpeg reads its packets one after another up to the first one
// the file does not hold and gives up on the rest there, while a reader that
// seeks finds the later fragments, so the readers of the sound would not
// agree on it.
std::string ContainerHeader::HeaderOnly::Damage() const {
    constexpr std::string_view kClaimer = "its first fragment claims";
    if (firstFragment.claimedPackets > static_cast<std::uint64_t>(size)) {
        return ClaimBeyondTheFile(kClaimer, PacketsText(firstFragment.claimedPackets), size);
    }
    if (firstFragment.claimedBytes > size) {
        return ClaimBeyondTheFile(kClaimer, SizeText(firstFragment.claimedBytes), size);
    }
    return {};
}

void ContainerHeader::HeaderOnly::ReadTrackFragment(const Box& fragment, const Box& trackFragment,
                                                    bool firstOfFragment) {
    SampledPackets sampled;
    TrackDefaults defaults;
    std::int64_t base = -1;
    bool runSampled = false;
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
        } else if (Is(box.type, "tfdt") && box.end - box.content >= 8) {
            // Version 1 tells it in 64 bits; one past the signed range is
            // not told.
            const std::uint64_t told =
                Version(box) == 1 ? ReadNumber(box.content + 4, 8) : ReadNumber(box.content + 4, 4);
            sampled.startTicks = std::in_range<std::int64_t>(told) ? std::int64_t(told) : 0;
        } else if (Is(box.type, "trun")) {
            if (sampled.trackId != 0 && !runSampled)
                ReadTrackRun(box, flags, base, defaults, sampled);
            runSampled = true;
        }
    }
}

void ContainerHeader::HeaderOnly::ReadTrackRun(const Box& run, std::uint32_t flags,
                                               std::int64_t base, const TrackDefaults& defaults,
                                               SampledPackets& sampled) {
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
    const auto entries = static_cast<std::size_t>(std::min<std::uint64_t>(count, kSampledPackets));
    std::vector<unsigned char> table(entries * static_cast<std::size_t>(entryBytes));
    if (entries == 0 || field + static_cast<std::int64_t>(table.size()) > run.end ||
        (!table.empty() &&
         ::pread(fd, table.data(), table.size(), field) != static_cast<ssize_t>(table.size()))) {
        return;
    }
    std::int64_t firstSize = -1;
    for (std::size_t i = 0; i < entries; ++i) {
        const unsigned char* entry = table.data() + i * static_cast<std::size_t>(entryBytes);
        const std::int64_t duration = durations ? BigEndian32(entry) : defaults.duration;
        const std::int64_t bytes = sizes ? BigEndian32(entry + (durations ? 4 : 0)) : defaults.size;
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

std::optional<std::int64_t> ContainerHeader::HeaderOnly::IndexedFragmentsEnd(
    std::uint32_t trackId) {
    // The index lies between the movie box and the closing "mfro" box,
    // which tells the index's size in its last word.
    if (shownEnd <= 0 || size - shownEnd < kIndexEndBytes) return std::nullopt;
    Box tail;
    if (!ReadBox(size - kIndexEndBytes, size, tail) || !Is(tail.type, "mfro") ||
        tail.end - tail.content != kIndexEndBytes - 8) {
        return std::nullopt;
    }
    const auto indexBytes = static_cast<std::int64_t>(ReadNumber(tail.content + 4, 4));
    if (indexBytes < kIndexEndBytes + 8 || indexBytes > size - shownEnd) return std::nullopt;
    Box index;
    if (!ReadBox(size - indexBytes, size, index) || !Is(index.type, "mfra") || index.end != size) {
        return std::nullopt;
    }
    Box box;
    int boxesLookedAt = 0;
    for (std::int64_t at = index.content; index.end - at >= 8; at = box.end) {
        if (++boxesLookedAt > kMostIndexBoxes || !ReadBox(at, index.end, box)) break;
        // "tfra": version and flags, track, the sizes of an entry's
        // numbers, the count of entries, then the entries, one a fragment:
        // its time and its "moof" box's place, each in 64 bits for version
        // 1, then three numbers of 1 to 4 bytes.
        if (!Is(box.type, "tfra") || box.end - box.content < kFragmentIndexHeadBytes ||
            ReadNumber(box.content + 4, 4) != trackId) {
            continue;
        }
        const int version = Version(box);
        if (version > 1) return std::nullopt;
        const int fieldBytes = version == 1 ? 8 : 4;
        const auto sizes = static_cast<std::int64_t>(ReadNumber(box.content + 8, 4));
        const std::int64_t entryBytes =
            2 * fieldBytes + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
        const auto count = static_cast<std::int64_t>(ReadNumber(box.content + 12, 4));
        const std::int64_t entries = box.content + kFragmentIndexHeadBytes;
        if (count <= 0 || count > (box.end - entries) / entryBytes) return std::nullopt;
        // The entries run in the fragments' order: the last is the last
        // fragment, between the movie box and the index.
        const std::int64_t last = entries + (count - 1) * entryBytes;
        const std::uint64_t time = ReadNumber(last, fieldBytes);
        const std::uint64_t place = ReadNumber(last + fieldBytes, fieldBytes);
        if (!std::in_range<std::int64_t>(time) || place < static_cast<std::uint64_t>(shownEnd) ||
            place >= static_cast<std::uint64_t>(index.start)) {
            return std::nullopt;
        }
        Box fragment;
        if (!ReadBox(static_cast<std::int64_t>(place), index.start, fragment) ||
            !Is(fragment.type, "moof")) {
            return std::nullopt;
        }
        const auto runs = FragmentTicks(fragment, trackId, static_cast<std::int64_t>(time));
        if (!runs) return std::nullopt;
        const auto end = CheckedSum(static_cast<std::int64_t>(time), runs->ticks);
        std::int64_t mostTicks = 0;
        if (!end || __builtin_mul_overflow(size - shownEnd, runs->longestPacket, &mostTicks) ||
            *end > mostTicks) {
            return std::nullopt;
        }
        return end;
    }
    return std::nullopt;
}

std::optional<ContainerHeader::HeaderOnly::RunsTime> ContainerHeader::HeaderOnly::FragmentTicks(
    const Box& fragment, std::uint32_t trackId, std::int64_t start) {
    Box trackFragment;
    bool found = false;
    for (std::int64_t at = fragment.content; !found && fragment.end - at >= 8;
         at = trackFragment.end) {
        if (!ReadBox(at, fragment.end, trackFragment)) return std::nullopt;
        if (!Is(trackFragment.type, "traf")) continue;
        Box header;
        found = ReadBox(trackFragment.content, trackFragment.end, header) &&
                Is(header.type, "tfhd") && header.end - header.content >= 8 &&
                ReadNumber(header.content + 4, 4) == trackId;
    }
    if (!found) return std::nullopt;
    std::int64_t defaultDuration = -1;
    for (const TrackDefaults& track : trackDefaults) {
        if (track.trackId == trackId) defaultDuration = track.duration;
    }
    std::int64_t ticks = 0;
    std::int64_t longest = 0;
    std::int64_t durationBytes = 0;
    Box box;
    for (std::int64_t at = trackFragment.content; trackFragment.end - at >= 8; at = box.end) {
        if (!ReadBox(at, trackFragment.end, box)) return std::nullopt;
        const auto flags = static_cast<std::uint32_t>(ReadNumber(box.content, 4) & 0xFFFFFF);
        if (Is(box.type, "tfhd") && (flags & kTfhdDefaultDuration)) {
            const std::int64_t field = box.content + 8 + ((flags & kTfhdBaseOffset) ? 8 : 0) +
                                       ((flags & kTfhdDescriptionIndex) ? 4 : 0);
            if (box.end - field < 4) return std::nullopt;
            defaultDuration = static_cast<std::int64_t>(ReadNumber(field, 4));
        } else if (Is(box.type, "tfdt")) {
            // A fragment whose own time is not the index's is not the one
            // the index meant.
            const std::int64_t fieldBytes = Version(box) == 1 ? 8 : 4;
            if (box.end - box.content < 4 + fieldBytes ||
                ReadNumber(box.content + 4, static_cast<int>(fieldBytes)) !=
                    static_cast<std::uint64_t>(start)) {
                return std::nullopt;
            }
        } else if (Is(box.type, "trun")) {
            const auto count = static_cast<std::int64_t>(ReadNumber(box.content + 4, 4));
            const std::int64_t field = box.content + 8 + ((flags & kTrunDataOffset) ? 4 : 0) +
                                       ((flags & kTrunFirstFlags) ? 4 : 0);
            const std::int64_t entryBytes =
                4 * (int{(flags & kTrunDuration) != 0} + int{(flags & kTrunSize) != 0} +
                     int{(flags & kTrunFlags) != 0} + int{(flags & kTrunTimeOffset) != 0});
            if (field > box.end || (entryBytes > 0 && count > (box.end - field) / entryBytes)) {
                return std::nullopt;
            }
            if (!(flags & kTrunDuration)) {
                // Every packet lasts the default duration.
                if (defaultDuration < 0) return std::nullopt;
                std::int64_t runTicks = 0;
                if (__builtin_mul_overflow(count, defaultDuration, &runTicks)) return std::nullopt;
                ticks = SaturatingSum(ticks, runTicks);
                if (count > 0) longest = std::max(longest, defaultDuration);
                continue;
            }
            // The packets' own durations, the first number of each entry.
            durationBytes = SaturatingSum(durationBytes, count * entryBytes);
            if (durationBytes > kMostIndexedRunBytes) return std::nullopt;
            std::vector<unsigned char> table(static_cast<std::size_t>(count * entryBytes));
            if (!table.empty() && ::pread(fd, table.data(), table.size(), field) !=
                                      static_cast<ssize_t>(table.size())) {
                return std::nullopt;
            }
            for (std::int64_t i = 0; i < count; ++i) {
                const std::int64_t duration =
                    BigEndian32(table.data() + static_cast<std::size_t>(i * entryBytes));
                ticks = SaturatingSum(ticks, duration);
                longest = std::max(longest, duration);
            }
        }
    }
    if (ticks <= 0 || ticks == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return RunsTime{ticks, longest};
}

bool ContainerHeader::HeaderOnly::FindMovieTables() {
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

}  // namespace platform::ffmpeg
