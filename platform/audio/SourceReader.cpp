/*
 * Pulls song frames in play order for the stretcher, keeping a position and a direction over a
 * shared song buffer. Read hands each request to ReadForward or ReadBackward, which take the
 * section through Effective, stop at a boundary, wrap a repeating section and blend the frames
 * near the wrap with partners one section length away; ReadClipped and BlendPartner do the copying
 * and mixing. Until Start gives it a song, Read yields nothing and reports a boundary. Each Read
 * sets the waiting and boundary flags afresh.
 */
#include "platform/audio/SourceReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/audio/TimeStretcher.h"

namespace platform::audio {

namespace {

// Used as the end while the song's length is not known, so neither an end nor a crossfade zone is
// ever reached.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// Weight of the incoming side at frame k of the crossfade: a raised cosine,
// so both sides always sum to one.
float PartnerWeight(std::int64_t k) {
    // The half-frame offset puts the weight at about 0.00001 for k = 0 and 0.99999 for k = 219,
    // never exactly 0 or 1, and the weights at k and 219 - k sum to one.
    double x = (static_cast<double>(k) + 0.5) / SourceReader::kCrossfadeFrames;
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
}

void ReverseInPlace(float* data, std::int64_t count) { std::reverse(data, data + count); }

}  // namespace

SourceReader::SourceReader()
    : partnerLeft_(TimeStretcher::kMaxFeed), partnerRight_(TimeStretcher::kMaxFeed) {}

void SourceReader::Start(std::shared_ptr<const SongBuffer> song, std::int64_t position,
                         int direction) {
    song_ = std::move(song);
    // A position past the song's end is pulled back only on the next Read, against the end known
    // by then.
    position_ = std::max<std::int64_t>(0, position);
    direction_ = direction < 0 ? -1 : 1;
    waiting_ = atBoundary_ = false;
}

Section SourceReader::Effective() const {
    Section s = section_;
    if (!s.active || !song_) return s;
    // A mark beyond a known end is pulled back to it; while the length is unknown only negative
    // marks change.
    const std::int64_t total = song_->End().value_or(kNoLimit);
    s.in = std::clamp<std::int64_t>(s.in, 0, total);
    s.out = std::clamp<std::int64_t>(s.out, 0, total);
    // Example: in 1000, out 1300 spans 300 frames, under the 440 of kMinSectionFrames, so the
    // section is dropped.
    if (s.out - s.in < kMinSectionFrames) s.active = false;
    return s;
}

bool SourceReader::Repeats() const {
    Section s = Effective();
    return s.active && s.repeat;
}

bool SourceReader::HoldsAtMark() const {
    Section s = Effective();
    if (!s.active || s.repeat) return false;
    // A mark out past the song's end (the whole song, or a mark set against
    // a length estimate) is never reached: the song ends first.
    const std::optional<std::int64_t> end = song_ ? song_->End() : std::nullopt;
    // The raw section_.out is compared because Effective clamps it to the end and would hide that
    // it lay beyond.
    const bool outPastEnd = end && section_.out > *end;
    return direction_ < 0 || !outPastEnd;
}

std::optional<std::int64_t> SourceReader::Boundary() const {
    Section s = Effective();
    if (s.active) {
        if (s.repeat) return std::nullopt;
        return direction_ > 0 ? s.out : s.in;
    }
    if (direction_ < 0) return 0;
    return song_ ? song_->End() : std::nullopt;
}

std::size_t SourceReader::Read(float* left, float* right, std::size_t frames) {
    waiting_ = atBoundary_ = false;
    if (!song_) {
        atBoundary_ = true;
        return 0;
    }
    if (const std::optional<std::int64_t> end = song_->End()) position_ = std::min(position_, *end);
    // Never more than the partner buffers hold.
    frames = std::min(frames, TimeStretcher::kMaxFeed);
    const std::int64_t from = position_;
    std::size_t read =
        direction_ > 0 ? ReadForward(left, right, frames) : ReadBackward(left, right, frames);
    // All or nothing short of a boundary: the stretcher is fed in the same
    // steps whether or not the song was decoded that far when it asked, so
    // that a play sounds the same however the decoding went.
    if (waiting_ && read < frames) {
        position_ = from;
        read = 0;
    }
    song_->NoteReader(position_);
    return read;
}

void SourceReader::ReadLeadIn(std::size_t distance, std::size_t frames, float* left, float* right) {
    const auto d = static_cast<std::int64_t>(distance);
    const auto n = static_cast<std::int64_t>(frames);
    if (direction_ > 0) {
        // Position 1000, distance 300, 100 frames reads frames 700 to 799.
        ReadClipped(position_ - d, n, left, right);
        return;
    }
    // Backwards the frames lie above the position and are reversed: position 1000, distance 300,
    // 100 frames reads 1200 to 1299 and hands them out from 1299 down.
    ReadClipped(position_ + d - n, n, left, right);
    ReverseInPlace(left, n);
    ReverseInPlace(right, n);
}

std::size_t SourceReader::ReadForward(float* left, float* right, std::size_t frames) {
    const Section s = Effective();
    const bool repeat = s.active && s.repeat;
    std::int64_t produced = 0;
    const std::int64_t wanted = static_cast<std::int64_t>(frames);
    while (produced < wanted) {
        // Also catches a position left at or past the mark out by Start or by a section moved
        // under it.
        if (repeat && position_ >= s.out) position_ = s.in;
        std::int64_t end = s.active ? s.out : song_->End().value_or(kNoLimit);
        if (position_ >= end) {
            atBoundary_ = true;
            break;
        }
        std::int64_t n = std::min(wanted - produced, end - position_);
        const std::int64_t zoneStart = repeat ? s.out - kCrossfadeFrames : kNoLimit;
        // A chunk never straddles the zone start, so it is blended wholly or not at all: with in
        // 1000, out 2000 the zone is 1780 to 1999, and a request of 200 from 1700 gives 80 frames,
        // then 120 blended.
        if (position_ < zoneStart) n = std::min(n, zoneStart - position_);
        // In the crossfade the partner frames one section length back must
        // be there too.
        n = std::min(n, song_->ThereFrom(position_, n));
        if (n > 0 && position_ >= zoneStart) {
            n = std::min(n, song_->ThereFrom(position_ - (s.out - s.in), n));
        }
        if (n <= 0) {
            waiting_ = true;
            break;
        }
        ReadClipped(position_, n, left + produced, right + produced);
        if (position_ >= zoneStart) {
            ReadClipped(position_ - (s.out - s.in), n, partnerLeft_.data(), partnerRight_.data());
            // From 1900 the partner is frame 900 at zone index 120, weight about 0.57, so the
            // sound leads into the frames before the mark in.
            BlendPartner(left + produced, right + produced, n, position_ - zoneStart);
        }
        position_ += n;
        produced += n;
        // Frame 1999 was mixed almost wholly with its partner 999, so the next pass, starting at
        // 1000, continues it.
        if (repeat && position_ == s.out) position_ = s.in;
    }
    return static_cast<std::size_t>(produced);
}

std::size_t SourceReader::ReadBackward(float* left, float* right, std::size_t frames) {
    const Section s = Effective();
    const bool repeat = s.active && s.repeat;
    std::int64_t produced = 0;
    const std::int64_t wanted = static_cast<std::int64_t>(frames);
    while (produced < wanted) {
        if (repeat && position_ <= s.in) position_ = s.out;
        std::int64_t end = s.active ? s.in : 0;
        if (position_ <= end) {
            atBoundary_ = true;
            break;
        }
        // Without repeat zoneEnd is -1, below any position that passed the boundary check, so
        // nothing is blended.
        const std::int64_t zoneEnd = repeat ? s.in + kCrossfadeFrames : -1;
        const std::int64_t length = s.out - s.in;
        // Backwards the frames below the position are read, and in the zone
        // also their partners one section length above.
        std::int64_t n = std::min(wanted - produced, position_ - end);
        if (position_ > zoneEnd) n = std::min(n, position_ - zoneEnd);
        n = std::min(n, song_->ThereBefore(position_, n));
        if (n > 0 && position_ <= zoneEnd) {
            n = std::min(n, song_->ThereBefore(position_ + length, n));
        }
        if (n <= 0) {
            waiting_ = true;
            break;
        }
        float* l = left + produced;
        float* r = right + produced;
        // With in 1000, out 2000 the zone is 1000 to 1219; from 1100 with n 50, frames 1050 to
        // 1099 and partners 2050 to 2099 are read and reversed, blended from zone index 120.
        ReadClipped(position_ - n, n, l, r);
        ReverseInPlace(l, n);
        ReverseInPlace(r, n);
        if (position_ <= zoneEnd) {
            ReadClipped(position_ - n + length, n, partnerLeft_.data(), partnerRight_.data());
            ReverseInPlace(partnerLeft_.data(), n);
            ReverseInPlace(partnerRight_.data(), n);
            BlendPartner(l, r, n, zoneEnd - position_);
        }
        position_ -= n;
        produced += n;
        // Frame 1000 was just mixed almost wholly with 2000, and after the jump the next frame
        // read is 1999.
        if (repeat && position_ == s.in) position_ = s.out;
    }
    return static_cast<std::size_t>(produced);
}

void SourceReader::ReadClipped(std::int64_t first, std::int64_t count, float* left, float* right) {
    for (std::int64_t i = 0; i < count;) {
        const std::int64_t frame = first + i;
        const std::int64_t n = song_->ThereFrom(frame, count - i);
        // Copies the longest run reported there from the frame; a frame not there becomes silence
        // and the scan steps one frame on.
        if (n > 0) {
            song_->Read(frame, n, left + i, right + i);
            i += n;
        } else {
            left[i] = right[i] = 0.0f;
            ++i;
        }
    }
}

bool SourceReader::LeadInThere(std::size_t distance) const {
    if (!song_) return true;
    const auto d = static_cast<std::int64_t>(distance);
    const std::optional<std::int64_t> end = song_->End();
    // The frames of the lead-in that lie within the song.
    std::int64_t first = direction_ > 0 ? position_ - d : position_;
    std::int64_t last = direction_ > 0 ? position_ : position_ + d;
    // Forwards the range is [position - d, position), backwards [position, position + d), cut to
    // frame zero and a known end: forwards at 100 with distance 300 checks frames 0 to 99 only.
    first = std::max<std::int64_t>(first, 0);
    if (end) last = std::min(last, *end);
    return last <= first || song_->ThereFrom(first, last - first) == last - first;
}

void SourceReader::BlendPartner(float* left, float* right, std::int64_t count,
                                std::int64_t zoneIndex) {
    for (std::int64_t i = 0; i < count; ++i) {
        float w = PartnerWeight(zoneIndex + i);
        // Moves each sample towards its partner by the weight: at 0.575 the result is 42.5%
        // current, 57.5% partner.
        left[i] += (partnerLeft_[i] - left[i]) * w;
        right[i] += (partnerRight_[i] - right[i]) * w;
    }
}

}  // namespace platform::audio
