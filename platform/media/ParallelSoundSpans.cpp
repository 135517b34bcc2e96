#include "platform/media/ParallelSoundSpans.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/SoundPackets.h"
#include "platform/media/SpanCutter.h"
#include "platform/threads/ThreadPriority.h"

namespace platform {

namespace {

using ffmpeg::SoundPackets;
using ffmpeg::SpanCutter;
using ffmpeg::SpanDecoder;

// Frames checked where two decoders' ranges meet.
constexpr std::int64_t kJoinFrames = 4096;
// Ranges of spans per decoder.
constexpr std::int64_t kRangesEach = 8;

std::unique_ptr<SpanDecoder> openDecoder(const SoundPackets& sound, const SoundSpanRequest& r) {
    return SpanDecoder::Open(sound.params(), sound.timeline(), r.channels, r.rate);
}

// One decoder through the whole sound (every packet read, so that it starts
// from the stream's parameters as they ended), counting frames as they come.
// Sink: a SoundSpanSink or a SoundPieceSink, here and below.
template <class Sink>
SoundSpanResult decodeInOnePass(const SoundPackets& sound, const SoundSpanRequest& r,
                                const Sink& sink, const std::function<bool()>& stillWanted) {
    auto decoder = SpanDecoder::Open(sound.ReadParams(), sound.timeline(), r.channels, r.rate);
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
// continuous decoding gives. Packets are looked at as they are read.
struct PacketTimes {
    const SoundPackets* sound = nullptr;
    AVRational timeBase{};
    int rate = 0;
    std::int64_t originPts = 0;

    std::int64_t framesAt(std::int64_t pts) const {
        return av_rescale_q(pts - originPts, timeBase, AVRational{1, rate});
    }
    std::int64_t start(std::size_t i) const { return framesAt(sound->pts(i)); }
    // Waits until a packet starts past frame (or every packet is read); the
    // packets there then.
    std::size_t packetsPast(std::int64_t frame) const {
        for (;;) {
            const std::size_t n = sound->size();
            if (n > 0 && start(n - 1) > frame) return n;
            // Waits for about as many packets as the frames so far say.
            std::size_t until = n;
            if (n > 1 && start(n - 1) > 0) {
                const double estimate = static_cast<double>(n) * static_cast<double>(frame) /
                                        static_cast<double>(start(n - 1));
                until = std::max(n, static_cast<std::size_t>(std::min(estimate, 1e15)));
            }
            if (!sound->WaitFor(until)) return sound->size();
        }
    }
};

// Nothing when the packets carry no usable times.
std::optional<PacketTimes> packetTimes(const SoundPackets& sound, int rate) {
    // The decoder may drop some leading frames, which moves the first time.
    auto probe = SpanDecoder::Open(sound.params(), sound.timeline(), 1, rate);
    if (!probe) return std::nullopt;
    std::int64_t origin = AV_NOPTS_VALUE;
    auto takeOrigin = [&](std::int64_t pts, const std::int16_t*, std::size_t) {
        origin = pts;
        return false;
    };
    ffmpeg::PacketScratch scratch;
    for (std::size_t i = 0; sound.WaitFor(i); ++i) {
        if (!probe->Feed(sound.Get(i, scratch), takeOrigin) || origin != AV_NOPTS_VALUE) break;
    }
    if (origin == AV_NOPTS_VALUE || !sound.Ordered()) return std::nullopt;
    return PacketTimes{&sound, sound.timeBase(), rate, origin};
}

// The packet to start decoding at so that the decoder has settled (at least
// four packets and half a second of sound) when frame `frame` comes; `extra`
// more packets before that.
std::size_t warmStart(const PacketTimes& times, std::int64_t frame, std::size_t extra = 0) {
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
    while (packet > 0 && (warm < 4 || times.start(packet) > frame - settle)) {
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
    auto decoder = openDecoder(sound, r);
    if (!decoder || first % count != 0) return out;
    auto onFrame = [&](std::int64_t pts, const std::int16_t* v, std::size_t n) {
        return pts != AV_NOPTS_VALUE && cutter.Add(times.framesAt(pts), v, n) && !cutter.Done();
    };
    ffmpeg::PacketScratch scratch;
    for (; sound.WaitFor(packet); ++packet) {
        if (!decoder->Feed(sound.Get(packet, scratch), onFrame)) break;
    }
    return out;
}

// Whether the decoder soon forgets what came before: two decoders that start
// at different points before frame `at` give the same frames from there on.
// Decoders with a longer memory (a noise generator carried from frame to
// frame, for one) cannot share the work.
bool settlesQuickly(const SoundPackets& sound, const PacketTimes& times, const SoundSpanRequest& r,
                    std::int64_t at) {
    const std::int64_t middle = at / kJoinFrames * kJoinFrames;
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
    bool endsSound = false;          // the packets ran out within it (or before it)
    std::vector<std::int16_t> head;  // its first frames
    std::vector<std::int16_t> tail;  // the frames just past its end
};

// Decodes spans [first, end) starting a little before them, so that the
// decoder has settled when the first wanted frame comes. The range in which
// the sound ends hands on its last, shorter span; ranges past it get nothing.
template <class Sink>
RangeOutcome decodeSpanRange(const SoundPackets& sound, const PacketTimes& times,
                             const SoundSpanRequest& r, const Sink& sink, std::int64_t first,
                             std::int64_t end, const std::function<bool()>& stillWanted,
                             const std::atomic<bool>& failed) {
    RangeOutcome outcome;
    auto decoder = openDecoder(sound, r);
    if (!decoder) return outcome;
    SpanCutter cutter(r, sink, first, end, kJoinFrames);
    bool joined = true;
    auto onFrame = [&](std::int64_t pts, const std::int16_t* v, std::size_t n) {
        if (pts == AV_NOPTS_VALUE || !cutter.Add(times.framesAt(pts), v, n)) joined = false;
        return joined && !cutter.TailKept();
    };
    bool more = true;
    bool ranOut = false;
    ffmpeg::PacketScratch scratch;
    for (std::size_t p = warmStart(times, first * r.spanFrames); more; ++p) {
        if (failed.load() || !stillWanted() || !sound.Ordered() || sound.ParamsChanged()) {
            return outcome;
        }
        if (!sound.WaitFor(p)) {
            ranOut = true;
            break;
        }
        more = decoder->Feed(sound.Get(p, scratch), onFrame);
    }
    // Packets that stopped coming short of the file's end say nothing.
    if (ranOut && !sound.WaitComplete()) return outcome;
    if (more && joined) {
        decoder->Feed(nullptr, onFrame);
        if (ranOut) cutter.Finish();
    }
    outcome.ok = joined && !decoder->broken() && (ranOut || cutter.Done());
    outcome.endsSound = ranOut;
    outcome.head = cutter.head();
    outcome.tail = cutter.tail();
    return outcome;
}

// Ranges of spans decoded by several decoders while the packets are still
// being read: each range waits for the packets it needs.
template <class Sink>
SoundSpanResult decodeInParallel(const SoundPackets& sound, const SoundSpanRequest& r,
                                 const Sink& sink, const std::function<bool()>& stillWanted) {
    auto times = packetTimes(sound, r.rate);
    if (!times) return SoundSpanResult::NotPossible;
    // The work is shared out by the claimed length; the last range runs to
    // the end of the sound, and ranges past the end get nothing.
    std::int64_t spanCount = r.maxSpans;
    const double claimedFrames = sound.claimedSeconds() * r.rate;
    if (claimedFrames > 0 && claimedFrames < static_cast<double>(r.maxSpans) * r.spanFrames) {
        spanCount = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(
                   std::ceil(claimedFrames / static_cast<double>(r.spanFrames))));
    }
    const int workers = static_cast<int>(std::min<std::int64_t>(r.decoders, spanCount));
    if (workers < 2) return SoundSpanResult::NotPossible;
    // More ranges than decoders, each taken by the next decoder free: one
    // slowed down (by other work on its core) leaves the rest to the others.
    const int ranges =
        static_cast<int>(std::min<std::int64_t>(spanCount, std::int64_t{workers} * kRangesEach));
    auto rangeFirst = [&](int k) { return spanCount * k / ranges; };
    if (!settlesQuickly(sound, *times, r, rangeFirst(1) * r.spanFrames)) {
        return SoundSpanResult::NotPossible;
    }

    std::atomic<bool> failed{false};
    std::atomic<int> nextRange{0};
    std::vector<RangeOutcome> outcomes(static_cast<std::size_t>(ranges));
    auto range = [&](int k) {
        const std::int64_t end = k == ranges - 1 ? r.maxSpans : rangeFirst(k + 1);
        // What a decoder throws fails its range (and so the shared work);
        // nothing leaves the thread.
        try {
            outcomes[k] =
                decodeSpanRange(sound, *times, r, sink, rangeFirst(k), end, stillWanted, failed);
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
        // Without another thread the ones there take its ranges too.
        try {
            threads.emplace_back([&] {
                LowerCurrentThreadPriority();
                work();
            });
        } catch (...) {
            break;
        }
    }
    work();
    for (std::thread& t : threads) t.join();
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    if (failed.load() || !sound.Ordered() || sound.ParamsChanged()) {
        return SoundSpanResult::NotPossible;
    }
    // The ranges with sound come first, the last of them where the sound
    // ends (unless it is the last range); where two meet, both decoders must
    // have given the same frames.
    int withSound = 0;
    while (withSound < ranges && !outcomes[withSound].head.empty()) ++withSound;
    if (withSound == 0) return SoundSpanResult::NotPossible;
    for (int k = withSound; k < ranges; ++k) {
        if (!outcomes[k].head.empty()) return SoundSpanResult::NotPossible;
    }
    if (withSound < ranges && !outcomes[withSound - 1].endsSound) {
        return SoundSpanResult::NotPossible;
    }
    for (int k = 0; k + 1 < withSound; ++k) {
        const auto& tail = outcomes[k].tail;
        const auto& head = outcomes[k + 1].head;
        const std::size_t n = std::min(tail.size(), head.size());
        if (n == 0 || !std::equal(tail.begin(), tail.begin() + n, head.begin())) {
            return SoundSpanResult::NotPossible;
        }
    }
    return SoundSpanResult::Done;
}

// The file's packets read on a thread of their own while they are decoded;
// the reading is stopped and waited for when the object goes.
class PacketReading {
  public:
    PacketReading(ffmpeg::SoundPackets* sound, const std::function<bool()>& stillWanted)
        : sound_(sound) {
        if (sound_) {
            thread_ = std::thread([sound, &stillWanted] {
                LowerCurrentThreadPriority();
                sound->Fill(stillWanted);
            });
        }
    }
    ~PacketReading() { Stop(); }
    PacketReading(const PacketReading&) = delete;
    PacketReading& operator=(const PacketReading&) = delete;

    // Every packet there: true when the whole file was read.
    bool Complete() { return sound_ && sound_->WaitComplete(); }
    void Stop() {
        if (sound_) sound_->Stop();
        if (thread_.joinable()) thread_.join();
    }

  private:
    ffmpeg::SoundPackets* sound_;
    std::thread thread_;
};

template <class Sink>
SoundSpanResult decodeSpans(const std::filesystem::path& path, const SoundSpanRequest& r,
                            const Sink& sink, const std::function<bool()>& stillWanted) {
    if (r.channels < 1 || r.rate < 1 || r.spanFrames < 1) return SoundSpanResult::NotPossible;
    if (r.maxSpans < 1) return SoundSpanResult::Done;
    auto sound = SoundPackets::Open(path);
    if (!sound) return SoundSpanResult::NotPossible;
    PacketReading reading(sound.get(), stillWanted);

    const bool ownRate = sound->params().sample_rate == r.rate;
    if (r.decoders > 1 && ownRate && r.maxSpans > 1) {
        const SoundSpanResult parallel = decodeInParallel(*sound, r, sink, stillWanted);
        if (parallel != SoundSpanResult::NotPossible) return parallel;
    }
    const bool complete = reading.Complete();
    if (!stillWanted()) return SoundSpanResult::Cancelled;
    if (!complete || sound->empty()) return SoundSpanResult::NotPossible;
    return decodeInOnePass(*sound, r, sink, stillWanted);
}

// Nothing the decoding throws leaves it: the sound counts as unreadable.
template <class Sink>
SoundSpanResult decodeSpansSafely(const std::filesystem::path& path, const SoundSpanRequest& r,
                                  const Sink& sink, const std::function<bool()>& stillWanted) {
    try {
        return decodeSpans(path, r, sink, stillWanted);
    } catch (...) {
        return SoundSpanResult::NotPossible;
    }
}

}  // namespace

SoundSpanResult DecodeSoundSpans(const std::filesystem::path& path, const SoundSpanRequest& r,
                                 const SoundSpanSink& sink,
                                 const std::function<bool()>& stillWanted) {
    return decodeSpansSafely(path, r, sink, stillWanted);
}

SoundSpanResult DecodeSoundSpanPieces(const std::filesystem::path& path, const SoundSpanRequest& r,
                                      const SoundPieceSink& sink,
                                      const std::function<bool()>& stillWanted) {
    return decodeSpansSafely(path, r, sink, stillWanted);
}

}  // namespace platform
