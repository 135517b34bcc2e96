#pragma once
// Where each packet of a song's sound starts, in frames of the sound that one
// decoding of the whole song from its start gives, and the packet to start a
// decoder at so that it has settled by a given frame: what a decoder needs
// that starts anywhere in the song. The times come from the packets as the
// whole file is read in order (SoundPackets), never from a seek, which in
// some formats only estimates them. Private to platform/media; any thread
// that reads the packets.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/media/FileFigures.h"
#include "platform/media/SoundPackets.h"

namespace platform::ffmpeg {

struct PacketTimes {
    const SoundPackets* sound = nullptr;
    AVRational timeBase{};
    int rate = 0;  // of the frames counted
    // The time of the first frame a decoding from the start gives.
    std::int64_t originPts = 0;

    std::int64_t framesAt(std::int64_t pts) const {
        return SaturatingRescale(SaturatingDifference(pts, originPts), timeBase,
                                 AVRational{1, rate});
    }
    std::int64_t start(std::size_t i) const { return framesAt(sound->pts(i)); }
    // Waits until a packet starts past frame (or every packet is read); the
    // packets there then.
    std::size_t packetsPast(std::int64_t frame) const;
};

// The packets' times counted in frames at rate; nothing when the packets
// carry no usable times (none, or out of order). Waits for the first
// packets.
std::optional<PacketTimes> PacketTimesOf(const SoundPackets& sound, int rate);

// The packet to start decoding at so that the decoder has settled (at least
// four packets and half a second of sound) when frame `frame` comes; `extra`
// more packets before that.
std::size_t WarmStart(const PacketTimes& times, std::int64_t frame, std::size_t extra = 0);

}  // namespace platform::ffmpeg
