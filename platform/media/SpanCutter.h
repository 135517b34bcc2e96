#pragma once
// Cuts consecutive frames into spans of equal length: gathers each span and
// hands it on when it is whole, or hands its pieces on as they come. Private
// to platform/media (the parallel span decoding).

#include <cstdint>
#include <vector>

#include "platform/media/ParallelSoundSpans.h"

namespace platform::ffmpeg {

class SpanCutter {
  public:
    // Spans first .. end - 1; joinFrames frames at the start and just past the
    // end are kept aside, to check that neighbouring ranges join.
    SpanCutter(const SoundSpanRequest& r, const SoundSpanSink& sink, std::int64_t first,
               std::int64_t end, std::int64_t joinFrames = 0);
    // The same, each span's frames handed on to pieces as they come.
    SpanCutter(const SoundSpanRequest& r, const SoundPieceSink& pieces, std::int64_t first,
               std::int64_t end, std::int64_t joinFrames = 0);

    // Frames [pos, pos + frames) of the sound. Frames before the first one
    // wanted are passed over; false when the frames leave a gap before the next
    // frame wanted or overlap frames already taken.
    bool Add(std::int64_t pos, const std::int16_t* values, std::size_t frames);
    // Frames that follow the last ones added.
    bool Append(const std::int16_t* values, std::size_t frames) {
        return Add(next_, values, frames);
    }
    // The end of the sound: a last, shorter span is handed on too (pieces:
    // and an empty piece of the span after it).
    void Finish();

    bool Done() const { return span_ >= end_; }
    // Done, and the frames past the end are kept too.
    bool TailKept() const { return Done() && Count(tail_) >= joinFrames_; }
    const std::vector<std::int16_t>& head() const { return head_; }
    const std::vector<std::int16_t>& tail() const { return tail_; }

  private:
    SpanCutter(const SoundSpanRequest& r, std::int64_t first, std::int64_t end,
               std::int64_t joinFrames);
    std::int64_t Count(const std::vector<std::int16_t>& v) const {
        return static_cast<std::int64_t>(v.size()) / r_.channels;
    }
    void Keep(std::vector<std::int16_t>& into, const std::int16_t* values, std::int64_t frames);
    void Deliver();

    SoundSpanRequest r_;
    SoundSpanSink sink_;
    SoundPieceSink pieces_;
    std::int64_t next_;
    std::int64_t span_;
    std::int64_t end_;
    std::int64_t joinFrames_;
    bool started_ = false;
    std::int64_t filled_ = 0;           // frames of the current span taken
    std::vector<std::int16_t> buffer_;  // the current span, gathered for sink_
    std::vector<std::int16_t> head_;
    std::vector<std::int16_t> tail_;
};

}  // namespace platform::ffmpeg
