#pragma once
// The file behind a ContainerHeader read without its index: its bytes as
// FFmpeg is shown them, and what the reader of its container notes on the
// way (Mp4Header.cpp for MP4 and QuickTime, AviHeader.cpp for AVI). With the
// boxes and chunks both containers are made of, the flags of an MP4's
// fragments and the count of the packets its runs claim, which
// Mp4Fragments.cpp reads too. Private to platform/media; used on the thread
// that opens the header (a worker of the song's load, never the GUI thread).

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/ContainerHeader.h"
#include "platform/media/FileFigures.h"

namespace platform::ffmpeg {

namespace boxes {

using FourCC = std::array<char, 4>;

inline bool Is(const FourCC& type, std::string_view name) {
    return std::string_view(type.data(), type.size()) == name;
}

inline bool IsAnyOf(const FourCC& type, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (Is(type, name)) return true;
    }
    return false;
}

// Boxes an MP4 or QuickTime file may begin with.
inline bool OpensAnMp4(const FourCC& type) {
    return IsAnyOf(type, {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"});
}

inline std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

inline std::uint32_t LittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// The file at path opened for reading, and its size: its descriptor (-1
// when it cannot be opened), size 0 for anything but a regular file. Not
// blocking: a pipe put in the file's place is not waited for.
inline int OpenRegularFile(const std::filesystem::path& path, std::int64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    size = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
    return fd;
}

// A box of an MP4 (or a chunk of an AVI): where it starts, ends and where
// its content starts, and its type.
struct Box {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t content = 0;
    FourCC type{};
};

// The MP4 box whose header is the got (8 to 16) bytes head, read at at:
// false when it does not fit within [at, limit). A box of length 0 lasts
// to limit; one of length 1 tells its length in 64 bits.
inline bool ParseBox(const unsigned char* head, std::int64_t got, std::int64_t at,
                     std::int64_t limit, Box& box) {
    if (got < 8 || limit - at < 8) return false;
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

// The box at at as FFmpeg's MP4 reader takes it: as ParseBox, but a box
// longer than what is left of [at, limit) lasts to limit (FFmpeg reads it
// so, up to its parent's end or the file's).
inline bool ParseBoxAsRead(const unsigned char* head, std::int64_t got, std::int64_t at,
                           std::int64_t limit, Box& box) {
    if (got < 8 || limit - at < 8) return false;
    std::uint64_t length = BigEndian32(head);
    std::int64_t headerBytes = 8;
    if (length == 1 && got >= 16 && limit - at >= 16) {
        length = (std::uint64_t{BigEndian32(head + 8)} << 32) | BigEndian32(head + 12);
        headerBytes = 16;
    } else if (length == 0) {
        length = static_cast<std::uint64_t>(limit - at);  // to the end
    }
    if (length < static_cast<std::uint64_t>(headerBytes)) return false;
    box.start = at;
    box.end =
        at + static_cast<std::int64_t>(std::min(length, static_cast<std::uint64_t>(limit - at)));
    box.content = at + headerBytes;
    std::memcpy(box.type.data(), head + 4, 4);
    return true;
}

// Boxes whose content FFmpeg's MP4 reader reads as boxes. It reads every
// level of the file by one table of box types, so a box it knows is read
// as that box wherever it stands: a track run ("trun") inside a fragment's
// edit list, user data or media boxes, directly inside a fragment, in the
// movie box or at the top of the file is read as a fragment's run as much
// as one in its track fragment. A metadata box ("meta") is read as boxes
// from its handler box ("hdlr") on, wherever among its first words that
// stands.
inline bool ReadAsBoxes(const FourCC& type) {
    return IsAnyOf(type, {"moov", "hoov", "trak", "mdia", "minf", "stbl", "dinf", "edts", "udta",
                          "mvex", "moof", "traf", "tref", "ilst", "wave", "sinf", "schi"});
}

// How far into a metadata box's content its handler box is looked for; one
// found further in by FFmpeg is met by the limit on a block it sets aside
// (see PrepareLibrary).
inline constexpr std::int64_t kMetaHandlerSearchBytes = 4096;
// How deep boxes are looked into: deeper than FFmpeg reads them (ten levels).
inline constexpr int kDeepestBoxes = 16;

// The packets the track runs in [from, to) claim (each run's count follows
// its version and flags, read as FFmpeg reads it, whatever the run's own
// length), in every box FFmpeg reads as boxes, at any depth. File gives
// ReadBoxAsRead(at, limit, box) (as ParseBoxAsRead) and Number32(at) (a
// big-endian number, nothing where the file ends first).
template <class File>
std::uint64_t RunClaims(File& file, std::int64_t from, std::int64_t to, int depth = 0) {
    constexpr std::uint32_t kHandler = 0x68646c72;  // "hdlr"
    std::uint64_t claimed = 0;
    Box box;
    for (std::int64_t at = from; file.ReadBoxAsRead(at, to, box); at = box.end) {
        if (Is(box.type, "trun")) {
            claimed =
                SaturatingSum<std::uint64_t>(claimed, file.Number32(box.content + 4).value_or(0));
            continue;
        }
        if (depth == kDeepestBoxes) continue;
        if (ReadAsBoxes(box.type)) {
            claimed = SaturatingSum(claimed, RunClaims(file, box.content, box.end, depth + 1));
        } else if (Is(box.type, "meta")) {
            // Its boxes start a word before the handler box's type.
            for (std::int64_t word = box.content;
                 box.end - word > 8 && word - box.content < kMetaHandlerSearchBytes; word += 4) {
                if (file.Number32(word) != kHandler) continue;
                claimed = SaturatingSum(claimed, RunClaims(file, word - 4, box.end, depth + 1));
                break;
            }
        }
    }
    return claimed;
}

// A track fragment's header ("tfhd") flags: which optional fields follow.
constexpr std::uint32_t kTfhdBaseOffset = 0x1;
constexpr std::uint32_t kTfhdDescriptionIndex = 0x2;
constexpr std::uint32_t kTfhdDefaultDuration = 0x8;
constexpr std::uint32_t kTfhdDefaultSize = 0x10;
constexpr std::uint32_t kTfhdBaseIsFragment = 0x20000;
// A track run's ("trun") flags. Its count of packets follows them.
constexpr std::uint32_t kTrunDataOffset = 0x1;
constexpr std::uint32_t kTrunFirstFlags = 0x4;
constexpr std::uint32_t kTrunDuration = 0x100;
constexpr std::uint32_t kTrunSize = 0x200;
constexpr std::uint32_t kTrunFlags = 0x400;
constexpr std::uint32_t kTrunTimeOffset = 0x800;

// Where a track's first packet lies, as its tables tell: the first chunk's
// place and the first sample's size (-1 when not told).
struct FirstPacket {
    std::uint32_t trackId = 0;
    std::int64_t offset = -1;
    std::int64_t size = -1;
};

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
    // The fragment's start in the track's units ("tfdt"; 0 when not told).
    std::int64_t startTicks = 0;
};

}  // namespace boxes

// The file as FFmpeg reads it: the bytes as they are, but for the type of
// every part of its index, which reads as the container's filler.
struct ContainerHeader::HeaderOnly {
    using Box = boxes::Box;
    using FourCC = boxes::FourCC;

    int fd = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    const char* format = nullptr;                  // FFmpeg's name of the container
    FourCC filler{};                               // what a hidden part's type reads as
    std::vector<std::int64_t> hiddenTypes;         // file offsets of the hidden parts' types
    std::vector<boxes::FirstPacket> firstPackets;  // one a track, in the file's order
    // A fragmented MP4's packets and their indexes follow its movie box:
    // FFmpeg is shown the file up to there (-1: all of it).
    std::int64_t shownEnd = -1;
    // A fragmented MP4's defaults for its tracks' packets.
    std::vector<boxes::TrackDefaults> trackDefaults;
    // Its first fragment, and the first packets of each of its tracks in it.
    struct {
        std::int64_t bytes = 0;      // the fragment with its packets
        std::int64_t dataBytes = 0;  // the packets alone
        // The bytes its runs' first packets claim, all tracks together.
        std::int64_t claimedBytes = 0;
        // The packets all its runs claim, wherever FFmpeg reads them in it.
        std::uint64_t claimedPackets = 0;
    } firstFragment;
    std::vector<boxes::SampledPackets> fragmentTracks;
    AVIOContext* io = nullptr;
    int boxesSeen = 0;

    ~HeaderOnly();

    // Opens path for reading; false when it is no regular file with bytes.
    bool OpenFile(const std::filesystem::path& path);
    // The big-endian number of bytes bytes (4 or 8) at offset at; 0 when
    // the file ends first.
    std::uint64_t ReadNumber(std::int64_t at, int bytes);
    // The part whose type is at the offset type reads as the filler.
    void Hide(std::int64_t type) { hiddenTypes.push_back(type); }

    // FFmpeg's reading of the file, through its I/O context.
    int Read(std::uint8_t* out, int wanted);
    std::int64_t Seek(std::int64_t offset, int whence);
    static int ReadPacket(void* opaque, std::uint8_t* out, int wanted);
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence);

    // --- MP4 and QuickTime (Mp4Header.cpp) ---

    // The sample tables of the file's movie box; false when the file is no
    // MP4 this can read in part.
    bool FindMovieTables();
    // Where the sound of the track trackId lies (see Mp4TrackPlacement);
    // nothing when the file is no MP4 or has no such track.
    std::optional<Mp4TrackPlacement> PlacementOf(std::uint32_t trackId);
    // Completes the sound's rate and channels from its first packet, as
    // FFmpeg does when it opens a file whole; as described when the packet
    // cannot be read or decoded.
    void CompleteFromFirstPacket(AVStream& sound);
    // Why the file cannot be read as its header claims; empty when nothing
    // was found wrong.
    std::string Damage() const;

    bool ReadBox(std::int64_t at, std::int64_t limit, Box& box);
    // The same as FFmpeg's reader takes it (see boxes::ParseBoxAsRead).
    bool ReadBoxAsRead(std::int64_t at, std::int64_t limit, Box& box);
    // The big-endian 32-bit number at at; nothing where the file ends first.
    std::optional<std::uint32_t> Number32(std::int64_t at);
    // The version in the first byte of a full box's content.
    int Version(const Box& box) { return static_cast<int>(ReadNumber(box.content, 4) >> 24); }
    // The placement of the track box track; nothing when it is not the
    // track trackId.
    std::optional<Mp4TrackPlacement> TrackPlacement(const Box& track, std::uint32_t trackId,
                                                    std::uint64_t movieScale);
    // Whether the packets' durations in the sample table of the media box
    // media differ before the last one (see Mp4TrackPlacement).
    bool UnevenDurations(const Box& media);
    // The box found through the types of way below parent.
    bool FindBelow(const Box& parent, std::initializer_list<std::string_view> way, Box& found);
    // The empty edits an edit list opens with and where its one edit of
    // the media starts.
    void ReadEdits(const Box& list, std::uint64_t movieScale, Mp4TrackPlacement& placement);
    // What a track's header ("tkhd") and tables tell of its first packet.
    void NoteFirstPacket(const Box& box);
    // Notes the sample tables inside [from, to), the content of a box depth
    // steps on the way from the movie box to them; false when a box does not
    // fit its parent.
    bool FindTables(std::int64_t from, std::int64_t to, std::size_t depth);
    boxes::FirstPacket* FirstPacketOf(std::uint32_t trackId);
    // The movie's fragments' defaults ("mvex", whose presence makes the file
    // a fragmented one): each track's default packet duration and size.
    bool FindTrackDefaults(const Box& extends);
    // The first fragment after the movie box (which ends at from): where
    // each track's first packet lies, the bytes and time of its first
    // packets, for the estimate of the length, and what its runs claim.
    // Nothing when the fragment is not found.
    void FindFirstFragment(std::int64_t from);
    void ReadTrackFragment(const Box& fragment, const Box& trackFragment, bool firstOfFragment);
    // A track fragment's first run: its first packets' sizes and durations.
    void ReadTrackRun(const Box& run, std::uint32_t flags, std::int64_t base,
                      const boxes::TrackDefaults& defaults, boxes::SampledPackets& sampled);
    // Where the track trackId's last fragment ends (in the track's units),
    // as the index of the fragments at the file's end ("mfra", found
    // through the "mfro" box that closes the file) and that fragment's runs
    // tell: nothing when the file has no such index, or when the index, the
    // fragment it points at or its runs are not what they claim, or when
    // the time is more than the bytes after the movie box could hold (each
    // packet taken as a byte at least, lasting as long as the last
    // fragment's longest at most). Reads a few small pieces at the file's
    // end and that one fragment's index.
    std::optional<std::int64_t> IndexedFragmentsEnd(std::uint32_t trackId);
    // The time the runs of the track trackId in the fragment fragment
    // last, and their longest packet's, in the track's units; nothing when
    // its decode time ("tfdt") is not start or its runs cannot be read.
    struct RunsTime {
        std::int64_t ticks = 0;
        std::int64_t longestPacket = 0;
    };
    std::optional<RunsTime> FragmentTicks(const Box& fragment, std::uint32_t trackId,
                                          std::int64_t start);

    // --- AVI (AviHeader.cpp) ---

    // The index of an AVI file (OpenDML's super indexes in the stream
    // headers, which point at index chunks all over the file, and the
    // index after the packets); false when the file is no AVI.
    bool FindAviIndexes();
    // An AVI chunk at at within [at, limit): its type, and its data's extent
    // (padded to an even size, as chunks are); false when it does not fit.
    bool ReadChunk(std::int64_t at, std::int64_t limit, Box& chunk);
    // The list type of the list chunk chunk ("hdrl", "strl", "movi"...).
    FourCC ListType(const Box& chunk);
};

// More boxes than any real header holds: a file that has them is left to
// FFmpeg as a whole.
inline constexpr int kMostHeaderBoxes = 4096;

}  // namespace platform::ffmpeg
