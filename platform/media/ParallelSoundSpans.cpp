#include "platform/media/ParallelSoundSpans.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/SoundPackets.h"
#include "platform/media/SpanCutter.h"
#include "platform/threads/ThreadPriority.h"

namespace platform {

namespace {

using ffmpeg::PacketPtr;
using ffmpeg::SoundPackets;
using ffmpeg::SpanCutter;
using ffmpeg::SpanDecoder;

// Frames checked where two decoders' ranges meet.
constexpr std::int64_t kJoinFrames = 4096;
// Ranges of spans per decoder.
constexpr std::int64_t kRangesEach = 4;

// One decoder through the whole sound, counting frames as they come.
SoundSpanResult decodeInOnePass(const SoundPackets& sound, const SoundSpanRequest& r,
                                const SoundSpanSink& sink,
                                const std::function<bool()>& stillWanted) {
    auto decoder = SpanDecoder::Open(*sound.stream, r.channels, r.rate);
    if (!decoder) return SoundSpanResult::NotPossible;
    SpanCutter cutter(r, sink, 0, r.maxSpans);
    auto onFrame = [&](std::int64_t, const std::int16_t* v, std::size_t n) {
        cutter.Append(v, n);
        return !cutter.Done();
    };
    bool more = true;
    ffmpeg::PacketScratch scratch;
    for (std::size_t i = 0; more && i < sound.size(); ++i) {
        if (!stillWanted()) return SoundSpanResult::Cancelled;
        more = decoder->Feed(sound.Get(i, scratch), onFrame);
    }
    if (more) decoder->Feed(nullptr, onFrame);
    if (decoder->broken()) return SoundSpanResult::NotPossible;
    cutter.Finish();
    return SoundSpanResult::Done;
}

// Where each packet's sound starts, in frames from the first frame that a
// continuous decoding gives.
struct PacketTimes {
    AVRational timeBase{};
    int rate = 0;
    std::int64_t originPts = 0;
    std::vector<std::int64_t> start;
    std::int64_t end = 0;  // after the last packet

    std::int64_t framesAt(std::int64_t pts) const {
        return av_rescale_q(pts - originPts, timeBase, AVRational{1, rate});
    }
};

// Nothing when the packets carry no usable times.
std::optional<PacketTimes> packetTimes(const SoundPackets& sound, int rate) {
    // The decoder may drop some leading frames, which moves the first time.
    auto probe = SpanDecoder::Open(*sound.stream, 1, rate);
    if (!probe) return std::nullopt;
    std::int64_t origin = AV_NOPTS_VALUE;
    auto takeOrigin = [&](std::int64_t pts, const std::int16_t*, std::size_t) {
        origin = pts;
        return false;
    };
    ffmpeg::PacketScratch scratch;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (!probe->Feed(sound.Get(i, scratch), takeOrigin) || origin != AV_NOPTS_VALUE) break;
    }
    if (origin == AV_NOPTS_VALUE) return std::nullopt;

    PacketTimes times;
    times.timeBase = sound.stream->time_base;
    times.rate = rate;
    times.originPts = origin;
    times.start.reserve(sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (sound.pts(i) == AV_NOPTS_VALUE) return std::nullopt;
        const std::int64_t start = times.framesAt(sound.pts(i));
        if (!times.start.empty() && start < times.start.back()) return std::nullopt;
        times.start.push_back(start);
    }
    const std::size_t last = sound.size() - 1;
    times.end = times.framesAt(sound.pts(last) + std::max<std::int64_t>(sound.duration(last), 0));
    return times;
}

// The packet to start decoding at so that the decoder has settled (at least
// four packets and half a second of sound) when frame `frame` comes; `extra`
// more packets before that.
std::size_t warmStart(const PacketTimes& times, std::int64_t frame, std::size_t extra = 0) {
    auto at = std::upper_bound(times.start.begin(), times.start.end(), frame);
    std::size_t packet = at == times.start.begin() ? 0 : (at - times.start.begin()) - 1;
    const std::int64_t settle = times.rate / 2;
    std::size_t warm = 0;
    while (packet > 0 && (warm < 4 || times.start[packet] > frame - settle)) {
        --packet;
        ++warm;
    }
    return packet > extra ? packet - extra : 0;
}

// count frames from frame `first`, decoding from `packet` on; fewer when the
// times do not fit.
std::vector<std::int16_t> framesFrom(const SoundPackets& sound, const PacketTimes& times,
                                     const SoundSpanRequest& r, std::size_t packet,
                                     std::int64_t first, std::int64_t count) {
    SoundSpanRequest one = r;
    one.spanFrames = count;
    std::vector<std::int16_t> out;
    auto keep = [&](std::int64_t, const std::int16_t* v, std::size_t n) {
        out.assign(v, v + n * r.channels);
    };
    SpanCutter cutter(one, keep, first / count, first / count + 1);
    auto decoder = SpanDecoder::Open(*sound.stream, r.channels, r.rate);
    if (!decoder || first % count != 0) return out;
    auto onFrame = [&](std::int64_t pts, const std::int16_t* v, std::size_t n) {
        return pts != AV_NOPTS_VALUE && cutter.Add(times.framesAt(pts), v, n) && !cutter.Done();
    };
    ffmpeg::PacketScratch scratch;
    for (; packet < sound.size(); ++packet) {
        if (!decoder->Feed(sound.Get(packet, scratch), onFrame)) break;
    }
    return out;
}

// Whether the decoder soon forgets what came before: two decoders that start
// at different points before a packet in the middle give the same frames from
// there on. Decoders with a longer memory (a noise generator carried from
// frame to frame, for one) cannot share the work.
bool settlesQuickly(const SoundPackets& sound, const PacketTimes& times,
                    const SoundSpanRequest& r) {
    const std::int64_t middle = times.start[times.start.size() / 2] / kJoinFrames * kJoinFrames;
    if (middle <= 0) return false;
    const std::size_t near = warmStart(times, middle);
    const std::size_t far = warmStart(times, middle, 8);
    if (far == near) return false;
    auto a = framesFrom(sound, times, r, near, middle, kJoinFrames);
    auto b = framesFrom(sound, times, r, far, middle, kJoinFrames);
    return !a.empty() && a == b;
}

struct RangeOutcome {
    bool ok = false;
    std::vector<std::int16_t> head;  // its first frames
    std::vector<std::int16_t> tail;  // the frames just past its end
};

// Decodes spans [first, end) starting a little before them, so that the
// decoder has settled when the first wanted frame comes. The last range runs
// to the end of the sound.
RangeOutcome decodeSpanRange(const SoundPackets& sound, const PacketTimes& times,
                             const SoundSpanRequest& r, const SoundSpanSink& sink,
                             std::int64_t first, std::int64_t end, bool last,
                             const std::function<bool()>& stillWanted,
                             const std::atomic<bool>& failed) {
    RangeOutcome outcome;
    auto decoder = SpanDecoder::Open(*sound.stream, r.channels, r.rate);
    if (!decoder) return outcome;
    SpanCutter cutter(r, sink, first, end, kJoinFrames);
    bool joined = true;
    auto onFrame = [&](std::int64_t pts, const std::int16_t* v, std::size_t n) {
        if (pts == AV_NOPTS_VALUE || !cutter.Add(times.framesAt(pts), v, n)) joined = false;
        return joined && !cutter.TailKept();
    };
    bool more = true;
    ffmpeg::PacketScratch scratch;
    for (std::size_t p = warmStart(times, first * r.spanFrames); more && p < sound.size(); ++p) {
        if (failed.load() || !stillWanted()) return outcome;
        more = decoder->Feed(sound.Get(p, scratch), onFrame);
    }
    if (more && joined) {
        decoder->Feed(nullptr, onFrame);
        if (last) cutter.Finish();
    }
    // A range that is not the last must reach the next one's start.
    outcome.ok = joined && !decoder->broken() && (last || cutter.Done());
    outcome.head = cutter.head();
    outcome.tail = cutter.tail();
    return outcome;
}

SoundSpanResult decodeInParallel(const SoundPackets& sound, const PacketTimes& times,
                                 const SoundSpanRequest& r, const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted) {
    const std::int64_t spanCount =
        std::min(r.maxSpans, (times.end + r.spanFrames - 1) / r.spanFrames);
    const int workers = static_cast<int>(std::min<std::int64_t>(r.decoders, spanCount));
    if (workers < 2) return decodeInOnePass(sound, r, sink, stillWanted);
    // More ranges than decoders, each taken by the next decoder free: one
    // slowed down (by other work on its core) leaves the rest to the others.
    const int ranges =
        static_cast<int>(std::min<std::int64_t>(spanCount, std::int64_t{workers} * kRangesEach));

    std::atomic<bool> failed{false};
    std::atomic<int> nextRange{0};
    std::vector<RangeOutcome> outcomes(static_cast<std::size_t>(ranges));
    auto range = [&](int k) {
        const std::int64_t first = spanCount * k / ranges;
        const bool last = k == ranges - 1;
        const std::int64_t end = last ? r.maxSpans : spanCount * (k + 1) / ranges;
        // What a decoder throws fails its range (and so the shared work);
        // nothing leaves the thread.
        try {
            outcomes[k] =
                decodeSpanRange(sound, times, r, sink, first, end, last, stillWanted, failed);
        } catch (...) {
            outcomes[k] = RangeOutcome{};
        }
        if (!outcomes[k].ok) failed.store(true);
    };
    auto work = [&] {
        for (int k = nextRange++; k < ranges && !failed.load(); k = nextRange++) range(k);
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back([&] {
            LowerCurrentThreadPriority();
            work();
        });
    }
    work();
    for (std::thread& t : threads) t.join();
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    if (failed.load()) return SoundSpanResult::NotPossible;
    // Where two ranges meet, both decoders must have given the same frames.
    for (int k = 0; k + 1 < ranges; ++k) {
        const auto& tail = outcomes[k].tail;
        const auto& head = outcomes[k + 1].head;
        const std::size_t n = std::min(tail.size(), head.size());
        if (n == 0 || !std::equal(tail.begin(), tail.begin() + n, head.begin())) {
            return SoundSpanResult::NotPossible;
        }
    }
    return SoundSpanResult::Done;
}

SoundSpanResult decodeSpans(const std::filesystem::path& path, SoundSpanRequest r,
                            const SoundSpanSink& sink, const std::function<bool()>& stillWanted) {
    if (r.channels < 1 || r.rate < 1 || r.spanFrames < 1) return SoundSpanResult::NotPossible;
    if (!r.maxSpansLater && r.maxSpans < 1) return SoundSpanResult::Done;
    auto sound = ffmpeg::ReadSoundPackets(path, stillWanted);
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    if (r.maxSpansLater) {
        r.maxSpans = r.maxSpansLater();
        r.maxSpansLater = nullptr;
        if (r.maxSpans < 1) return SoundSpanResult::Done;
    }
    if (!sound) return SoundSpanResult::NotPossible;

    const bool ownRate = sound->stream->codecpar->sample_rate == r.rate;
    if (r.decoders > 1 && ownRate && r.maxSpans > 1) {
        auto times = packetTimes(*sound, r.rate);
        if (times && settlesQuickly(*sound, *times, r)) {
            const SoundSpanResult parallel = decodeInParallel(*sound, *times, r, sink, stillWanted);
            if (parallel != SoundSpanResult::NotPossible) return parallel;
        }
    }
    return decodeInOnePass(*sound, r, sink, stillWanted);
}

}  // namespace

SoundSpanResult DecodeSoundSpans(const std::filesystem::path& path, const SoundSpanRequest& r,
                                 const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted) {
    // Nothing the decoding throws leaves it: the sound counts as unreadable.
    try {
        return decodeSpans(path, r, sink, stillWanted);
    } catch (...) {
        return SoundSpanResult::NotPossible;
    }
}

}  // namespace platform
