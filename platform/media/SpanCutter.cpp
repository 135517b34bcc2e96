/*
 * Cuts frames arriving by position into spans of r.spanFrames frames, numbered first up to end.
 * next_ is the next frame wanted: Add passes over earlier frames until some are taken and refuses
 * gaps and later overlaps. Whole spans go to sink_, or each piece straight to pieces_; head_ and
 * tail_ keep joinFrames frames from the range's start and from past its end.
 */
#include "platform/media/SpanCutter.h"

#include <algorithm>

#include "platform/media/FileFigures.h"

namespace platform::ffmpeg {

SpanCutter::SpanCutter(const SoundSpanRequest& r, std::int64_t first, std::int64_t end,
                       std::int64_t joinFrames)
    : r_(r), next_(first * r.spanFrames), span_(first), end_(end), joinFrames_(joinFrames) {}

SpanCutter::SpanCutter(const SoundSpanRequest& r, const SoundSpanSink& sink, std::int64_t first,
                       std::int64_t end, std::int64_t joinFrames)
    : SpanCutter(r, first, end, joinFrames) {
    sink_ = sink;
}

SpanCutter::SpanCutter(const SoundSpanRequest& r, const SoundPieceSink& pieces, std::int64_t first,
                       std::int64_t end, std::int64_t joinFrames)
    : SpanCutter(r, first, end, joinFrames) {
    pieces_ = pieces;
}

void SpanCutter::Keep(std::vector<std::int16_t>& into, const std::int16_t* values,
                      std::int64_t frames) {
    const std::int64_t take = std::min(frames, joinFrames_ - Count(into));
    if (take > 0) into.insert(into.end(), values, values + take * r_.channels);
}

bool SpanCutter::Add(std::int64_t pos, const std::int16_t* values, std::size_t frames) {
    auto count = static_cast<std::int64_t>(frames);
    if (pos > next_) return false;
    if (pos < next_) {
        if (started_) return false;  // overlaps what was taken
        // Example: spanFrames 4096 and first 2 make next_ 8192; Add(8000, 500) before anything was
        // taken skips 192 frames and takes 308 into span 2.
        const std::int64_t skip = std::min(SaturatingDifference(next_, pos), count);
        values += skip * r_.channels;
        count -= skip;
        if (count == 0) return true;
    }
    started_ = true;
    while (count > 0 && !Done()) {
        const std::int64_t take = std::min(r_.spanFrames - filled_, count);
        if (Count(head_) < joinFrames_) Keep(head_, values, take);
        if (pieces_) {
            pieces_(span_, filled_, values, static_cast<std::size_t>(take));
        } else {
            buffer_.insert(buffer_.end(), values, values + take * r_.channels);
        }
        values += take * r_.channels;
        count -= take;
        next_ += take;
        filled_ += take;
        if (filled_ == r_.spanFrames) Deliver();
    }
    // Frames past the last span go only to tail_, up to joinFrames, and next_ still advances so
    // Append keeps lining up.
    if (count > 0) {
        Keep(tail_, values, count);
        next_ += count;
    }
    return true;
}

void SpanCutter::Finish() {
    if (!Done() && filled_ > 0) Deliver();
    // An empty piece of span_ marks the end for pieces_, even when no partial span was delivered.
    if (pieces_ && !Done()) pieces_(span_, 0, nullptr, 0);
}

void SpanCutter::Deliver() {
    if (!pieces_) sink_(span_, buffer_.data(), static_cast<std::size_t>(filled_));
    buffer_.clear();
    filled_ = 0;
    ++span_;
}

}  // namespace platform::ffmpeg
