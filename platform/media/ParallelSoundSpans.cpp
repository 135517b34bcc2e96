#include "platform/media/ParallelSoundSpans.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/FileFigures.h"
#include "platform/media/PacketTimes.h"
#include "platform/media/SoundPackets.h"
#include "platform/media/SpanCutter.h"
#include "platform/threads/ThreadPriority.h"

namespace platform {

namespace {

using ffmpeg::PacketTimes;
using ffmpeg::SoundPackets;
using ffmpeg::SpanCutter;
using ffmpeg::SpanDecoder;

// Frames checked where two decoders' ranges meet.
constexpr std::int64_t kJoinFrames = 4096;
// Ranges of spans per decoder: a range takes at most that share of the
// claimed spans.
constexpr std::int64_t kRangesEach = 8;
// Near the end a range takes the spans not yet taken divided by this many
// times the decoders (at least one span).
constexpr std::int64_t kShareOfWhatIsLeft = 2;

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
    const std::size_t near = ffmpeg::WarmStart(times, middle);
    const std::size_t far = ffmpeg::WarmStart(times, middle, 8);
    if (far == near) return false;
    auto a = framesFrom(sound, times, r, near, middle, kJoinFrames);
    auto b = framesFrom(sound, times, r, far, middle, kJoinFrames);
    return !a.empty() && a == b;
}

struct RangeOutcome {
    bool ok = false;
    bool endsSound = false;          // the packets ran out within it (or before it)
    bool endsWithin = false;         // the sound ended before its last span was whole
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
    for (std::size_t p = ffmpeg::WarmStart(times, first * r.spanFrames); more; ++p) {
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
        // (Packets may also run out just past the range's end, where the
        // frames kept to check the join would be.)
        outcome.endsWithin = ranOut && !cutter.Done();
        if (ranOut) cutter.Finish();
    }
    outcome.ok = joined && !decoder->broken() && (ranOut || cutter.Done());
    outcome.endsSound = ranOut;
    outcome.head = cutter.head();
    outcome.tail = cutter.tail();
    return outcome;
}

// The ranges of spans handed to the decoders, in order. Each takes an even
// share of the claimed spans until what is left is little; then each takes
// a part of what is left, down to a single span, so that the decoders
// finish together rather than one decoding the last large range alone. The
// range that reaches the claimed end takes every span after it too (the
// claim may be short), and none are handed out once the sound ended within
// a range. Any thread.
class RangeClaims {
  public:
    struct Range {
        std::size_t index;  // in the order handed out
        std::int64_t first, end;
    };
    RangeClaims(std::int64_t claimedSpans, std::int64_t maxSpans, int decoders)
        : claimed_(claimedSpans),
          max_(maxSpans),
          decoders_(decoders),
          most_(std::max<std::int64_t>(1, claimedSpans / (decoders * kRangesEach))) {}

    // The spans of the first range.
    std::int64_t FirstSpans() const { return std::min(most_, claimed_); }
    // The next range; nothing once the last was handed out.
    std::optional<Range> Next() {
        std::lock_guard lock(mutex_);
        if (next_ >= claimed_ || soundEnded_) return std::nullopt;
        const std::int64_t share = (claimed_ - next_) / (kShareOfWhatIsLeft * decoders_);
        const std::int64_t spans = std::clamp<std::int64_t>(share, 1, most_);
        Range range{count_++, next_, next_ + spans};
        if (range.end >= claimed_) range.end = max_;
        next_ = range.end;
        return range;
    }
    // The sound ended within a range: the ranges after it would get
    // nothing.
    void SoundEnded() {
        std::lock_guard lock(mutex_);
        soundEnded_ = true;
    }
    // Whether the ranges handed out cover the sound: they reach the last
    // span asked for, or the sound ended within one of them.
    bool CoverTheSound() const {
        std::lock_guard lock(mutex_);
        return next_ >= max_ || soundEnded_;
    }
    // Ranges handed out.
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    const std::int64_t claimed_, max_;
    const std::int64_t decoders_;
    const std::int64_t most_;  // spans a range takes at most
    mutable std::mutex mutex_;
    std::int64_t next_ = 0;
    std::size_t count_ = 0;
    bool soundEnded_ = false;
};

// Ranges of spans decoded by several decoders while the packets are still
// being read: each range waits for the packets it needs.
template <class Sink>
SoundSpanResult decodeInParallel(const SoundPackets& sound, const SoundSpanRequest& r,
                                 const Sink& sink, const std::function<bool()>& stillWanted) {
    auto times = ffmpeg::PacketTimesOf(sound, r.rate);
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
    RangeClaims claims(spanCount, r.maxSpans, workers);
    if (!settlesQuickly(sound, *times, r, claims.FirstSpans() * r.spanFrames)) {
        return SoundSpanResult::NotPossible;
    }

    std::atomic<bool> failed{false};
    // A deque: a range's outcome stays where it is while more are added.
    std::deque<RangeOutcome> outcomes;
    std::mutex outcomesLock;
    auto range = [&](const RangeClaims::Range& claimed) {
        RangeOutcome outcome;
        // What a decoder throws fails its range (and so the shared work);
        // nothing leaves the thread.
        try {
            outcome = decodeSpanRange(sound, *times, r, sink, claimed.first, claimed.end,
                                      stillWanted, failed);
        } catch (...) {
            outcome = RangeOutcome{};
        }
        if (!outcome.ok) failed.store(true);
        if (outcome.ok && outcome.endsWithin) claims.SoundEnded();
        try {
            std::lock_guard lock(outcomesLock);
            if (outcomes.size() <= claimed.index) outcomes.resize(claimed.index + 1);
            outcomes[claimed.index] = std::move(outcome);
        } catch (...) {
            failed.store(true);
        }
    };
    auto work = [&] {
        while (!failed.load()) {
            const std::optional<RangeClaims::Range> claimed = claims.Next();
            if (!claimed) break;
            range(*claimed);
        }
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
    if (failed.load() || !sound.Ordered() || sound.ParamsChanged() ||
        outcomes.size() != claims.Count() || !claims.CoverTheSound()) {
        return SoundSpanResult::NotPossible;
    }
    // The ranges with sound come first, the last of them where the sound
    // ends (unless it is the last range); where two meet, both decoders must
    // have given the same frames.
    const int ranges = static_cast<int>(outcomes.size());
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
