/*
 * Maps each packet's time to a frame count measured from the first frame a decoder yields, and
 * picks where a decoder should start before a given frame. PacketTimesOf feeds packets to a mono
 * probe decoder until its first frame fixes originPts, and start(i) counts from that origin.
 * WarmStart binary-searches the packets that packetsPast has waited for, then steps back further.
 */
#include "platform/media/PacketTimes.h"

#include <algorithm>

namespace platform::ffmpeg {

std::size_t PacketTimes::packetsPast(std::int64_t frame) const {
    for (;;) {
        const std::size_t n = sound->size();
        if (n > 0 && start(n - 1) > frame) return n;
        // Waits for about as many packets as the frames so far say.
        std::size_t until = n;
        // Example: n=10, start(9)=9000, frame 18000 gives an estimate of 20 packets; until never
        // drops below n, so each round waits for at least one more packet.
        if (n > 1 && start(n - 1) > 0) {
            const double estimate = static_cast<double>(n) * static_cast<double>(frame) /
                                    static_cast<double>(start(n - 1));
            until = std::max(n, static_cast<std::size_t>(std::min(estimate, 1e15)));
        }
        // False means reading ended, so the packets there are all there will be.
        if (!sound->WaitFor(until)) return sound->size();
    }
}

std::optional<PacketTimes> PacketTimesOf(const SoundPackets& sound, int rate) {
    // The decoder may drop some leading frames, which moves the first time.
    auto probe = SpanDecoder::Open(sound.params(), sound.timeline(), 1, rate);
    if (!probe) return std::nullopt;
    std::int64_t origin = AV_NOPTS_VALUE;
    auto takeOrigin = [&](std::int64_t pts, const std::int16_t*, std::size_t) {
        origin = pts;
        // Returning false stops feeding after the first frame.
        return false;
    };
    PacketScratch scratch;
    for (std::size_t i = 0; sound.WaitFor(i); ++i) {
        if (!probe->Feed(sound.Get(i, scratch), takeOrigin) || origin != AV_NOPTS_VALUE) break;
    }
    if (origin == AV_NOPTS_VALUE || !sound.Ordered()) return std::nullopt;
    return PacketTimes{&sound, sound.timeBase(), rate, origin};
}

std::size_t WarmStart(const PacketTimes& times, std::int64_t frame, std::size_t extra) {
    // The last packet starting at or before the frame.
    std::size_t low = 0, high = times.packetsPast(frame);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (times.start(mid) <= frame) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    std::size_t packet = low == 0 ? 0 : low - 1;
    const std::int64_t settle = times.rate / 2;
    std::size_t warm = 0;
    // At rate 44100, settle is 22050: step back at least four packets, then on until one starts at
    // or before frame - 22050.
    while (packet > 0 && (warm < 4 || times.start(packet) > frame - settle)) {
        --packet;
        ++warm;
    }
    return packet > extra ? packet - extra : 0;
}

}  // namespace platform::ffmpeg
