#include "engine/WaveformReading.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/media/Movie.h"
#include "platform/media/ParallelSoundSpans.h"

namespace wave {

namespace {

constexpr int kSampleSize = 16;

bool endedWithinLastSpan(double t, double duration) { return t + kSpanSeconds >= duration; }

// A duration beyond all reason.
constexpr double kLongestSeconds = 100.0 * 24 * 3600;

// The number of spans the reading keeps: those starting below the duration
// (at most kLongestSeconds).
std::int64_t spansBelow(double duration) {
    if (!(duration > 0)) return 0;
    duration = std::min(duration, kLongestSeconds);
    std::int64_t n = static_cast<std::int64_t>(duration / kSpanSeconds);
    while (n > 0 && kSpanSeconds * static_cast<double>(n - 1) >= duration) --n;
    while (kSpanSeconds * static_cast<double>(n) < duration) ++n;
    return n;
}

constexpr auto kBlockValues = static_cast<std::size_t>(kStride);

// The joined values' room is made ahead for the song's estimated length, for
// at most this many values (32 MB, seven hours at 44.1 kHz): a file that
// claims more costs no more, and a longer song's room grows as they are
// joined.
constexpr std::size_t kMostValuesAhead = std::size_t{8} << 20;

std::size_t valuesAhead(double seconds, std::size_t spanValues) {
    const auto spans = static_cast<std::size_t>(spansBelow(seconds));
    return spans > kMostValuesAhead / spanValues ? kMostValuesAhead : spans * spanValues;
}

// Values written to the room at a time, between looks at whether to stop.
constexpr std::size_t kRoomStep = std::size_t{1} << 18;

// Makes room for the joined values of a song and writes it once, on a
// thread of its own while the spans are decoded: the first write to new
// memory is what costs (a fault a page, dearer still in a virtual machine),
// and then joining the spans is a plain copy. The values written are zero;
// the join clears them first. The thread stops within a step when asked
// (as the join or the end of the build does before they go on). Nothing is
// made (the room then grows as the spans are joined) where the room or the
// thread cannot be had.
std::jthread prepareRoom(std::vector<std::int32_t>& values, std::size_t count) {
    try {
        return std::jthread([&values, count](std::stop_token stop) {
            try {
                values.reserve(count);
                while (values.size() < count && !stop.stop_requested()) {
                    values.resize(std::min(count, values.size() + kRoomStep));
                }
            } catch (...) {
                values = {};
            }
        });
    } catch (...) {
        return {};
    }
}

}  // namespace

namespace {

// The extremes of values[0..count) joined to low and high: a loop of minima
// and maxima that the compiler vectorises, no branch a value.
void joinExtremes(const std::int16_t* values, std::size_t count, std::int16_t& low,
                  std::int16_t& high) {
    std::int16_t l = low;
    std::int16_t h = high;
    for (std::size_t i = 0; i < count; ++i) {
        l = std::min(l, values[i]);
        h = std::max(h, values[i]);
    }
    low = l;
    high = h;
}

}  // namespace

void SpanSampler::EndBlock(std::vector<std::int32_t>& magnitudes, std::int32_t& peak) {
    const std::int32_t m = std::max(-static_cast<std::int32_t>(low_), std::int32_t{high_});
    magnitudes.push_back(m);
    peak = std::max(peak, m);
    low_ = high_ = 0;
    filled_ = 0;
}

void SpanSampler::Add(const std::int16_t* values, std::size_t count,
                      std::vector<std::int32_t>& magnitudes, std::int32_t& peak) {
    // The block an earlier piece began.
    if (filled_ > 0) {
        const std::size_t take = std::min(count, kBlockValues - filled_);
        joinExtremes(values, take, low_, high_);
        filled_ += take;
        values += take;
        count -= take;
        if (filled_ < kBlockValues) return;
        EndBlock(magnitudes, peak);
    }
    // Whole blocks, then the start of the next one. (The values grow as a
    // vector grows: room made for each piece exactly would move them all
    // again with every piece.)
    for (; count >= kBlockValues; values += kBlockValues, count -= kBlockValues) {
        joinExtremes(values, kBlockValues, low_, high_);
        filled_ = kBlockValues;
        EndBlock(magnitudes, peak);
    }
    joinExtremes(values, count, low_, high_);
    filled_ = count;
}

void SpanSampler::Finish(std::vector<std::int32_t>& magnitudes, std::int32_t& peak) {
    if (filled_ > 0) EndBlock(magnitudes, peak);
}

void sampleSpan(const std::int16_t* values, std::size_t count,
                std::vector<std::int32_t>& magnitudes, std::int32_t& peak) {
    SpanSampler sampler;
    sampler.Add(values, count, magnitudes, peak);
    sampler.Finish(magnitudes, peak);
}

std::optional<SongMagnitudes> readMagnitudes(const SongSound& sound,
                                             const std::function<bool()>& stillWanted) {
    SongMagnitudes result;
    if (sound.rate < 1) return result;
    double t = 0;
    while (t < sound.duration) {
        if (!stillWanted()) return std::nullopt;
        auto span =
            sound.movie->SoundRawDataMBS(t, kSpanSeconds, kReadChannels, kSampleSize, sound.rate);
        // A span too short to hold one frame would never move the time on.
        if (!span || span->size() < kReadChannels) break;
        sampleSpan(span->data(), span->size(), result.values, result.peak);
        t += static_cast<double>(span->size() / kReadChannels) / sound.rate;
    }
    result.complete = endedWithinLastSpan(t, sound.duration);
    return result;
}

std::optional<SongMagnitudes> readMagnitudesInParallel(const SongSound& sound, int decoders,
                                                       const std::function<bool()>& stillWanted) {
    return readMagnitudesInParallel(
        sound, [&sound] { return sound.duration; }, decoders, stillWanted);
}

std::optional<SongMagnitudes> readMagnitudesInParallel(SongSound sound,
                                                       const std::function<double()>& duration,
                                                       int decoders,
                                                       const std::function<bool()>& stillWanted) {
    if (sound.rate < 1) return SongMagnitudes{};
    struct SpanMagnitudes {
        std::vector<std::int32_t> values;
        std::int32_t peak = 0;
        std::size_t frames = 0;
        bool read = false;
        SpanSampler sampler;
    };
    // A deque: a span's entry stays where it is while others are added.
    std::deque<SpanMagnitudes> spans;
    std::mutex spansLock;

    // The spans are decoded to the end of the sound while the length is
    // measured, and those that start below it kept.
    platform::SoundSpanRequest request;
    request.channels = kReadChannels;
    request.rate = sound.rate;
    request.spanFrames = static_cast<std::int64_t>(kSpanSeconds) * sound.rate;
    request.maxSpans = spansBelow(kLongestSeconds);
    request.decoders = decoders;
    const auto spanValues =
        static_cast<std::size_t>(request.spanFrames) * kReadChannels / kBlockValues + 1;
    SongMagnitudes result;
    std::jthread room = prepareRoom(
        result.values,
        valuesAhead(sound.movie ? sound.movie->EstimatedDurationMBS() : 0.0, spanValues));
    // Called by several decoders at once, each with spans of its own; the
    // pieces of one span come from one decoder, in order.
    auto sink = [&](std::int64_t index, std::int64_t offset, const std::int16_t* values,
                    std::size_t frames) {
        SpanMagnitudes* span = nullptr;
        {
            std::lock_guard lock(spansLock);
            const auto at = static_cast<std::size_t>(index);
            if (at >= spans.size()) spans.resize(at + 1);
            span = &spans[at];
        }
        SpanMagnitudes& s = *span;
        if (offset == 0) {
            s = SpanMagnitudes{};
            s.values.reserve(spanValues);
        }
        s.read = true;
        s.sampler.Add(values, frames * kReadChannels, s.values, s.peak);
        s.frames += frames;
    };
    const platform::SoundSpanResult outcome =
        sound.file ? platform::DecodeSoundSpanPieces(sound.file.path(), request, sink, stillWanted)
                   : platform::SoundSpanResult::NotPossible;
    if (outcome == platform::SoundSpanResult::Cancelled) return std::nullopt;
    sound.duration = duration();
    if (outcome == platform::SoundSpanResult::NotPossible)
        return readMagnitudes(sound, stillWanted);
    spans.resize(std::min(spans.size(), static_cast<std::size_t>(spansBelow(sound.duration))));

    // Join the spans as the reading span after span would have met them,
    // into room made once (a 2-hour song's values are megabytes).
    room.request_stop();
    if (room.joinable()) room.join();
    result.values.clear();
    std::size_t values = 0;
    for (const SpanMagnitudes& s : spans) values += s.values.size() + 1;
    result.values.reserve(values);
    double t = 0;
    for (SpanMagnitudes& s : spans) {
        if (!s.read || s.frames == 0) break;
        s.sampler.Finish(s.values, s.peak);
        result.values.insert(result.values.end(), s.values.begin(), s.values.end());
        if (s.peak > result.peak) result.peak = s.peak;
        t += static_cast<double>(s.frames) / sound.rate;
        if (static_cast<std::int64_t>(s.frames) < request.spanFrames) break;  // end of sound
    }
    result.complete = endedWithinLastSpan(t, sound.duration);
    return result;
}

}  // namespace wave
