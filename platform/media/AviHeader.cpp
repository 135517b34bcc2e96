// The header of an AVI file, read without its indexes: its stream headers
// with their super indexes hidden, and the index after the packets too.
// The thread that opens the header (a worker of the song's load).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/media/HeaderOnlyFile.h"

namespace platform::ffmpeg {

namespace {

using namespace boxes;

// What a hidden index reads as: the filler an AVI's reader skips unread.
constexpr FourCC kAviJunk{'J', 'U', 'N', 'K'};

}  // namespace

bool ContainerHeader::HeaderOnly::ReadChunk(std::int64_t at, std::int64_t limit, Box& chunk) {
    if (++boxesSeen > kMostHeaderBoxes || limit - at < 8) return false;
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

FourCC ContainerHeader::HeaderOnly::ListType(const Box& chunk) {
    FourCC type{};
    if (chunk.end - chunk.content >= 4) {
        (void)::pread(fd, type.data(), 4, chunk.content);
    }
    return type;
}

bool ContainerHeader::HeaderOnly::FindAviIndexes() {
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

}  // namespace platform::ffmpeg
