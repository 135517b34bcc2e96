#pragma once
// Reads a song from a position in the play direction, frame by frame as the
// stretcher asks for them. While the selection is played (play-marks mode) it
// honours the marks to the frame: with repeat it wraps from the mark out to
// the mark in, crossfading the last kCrossfadeFrames before the mark out with
// the same stretch before the mark in, so the loop is exactly as long as the
// marked section and nothing after the mark out is ever read; without repeat
// it stops at the mark out. Backwards everything is mirrored (the mark in
// ends or wraps).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/SongBuffer.h"

namespace platform::audio {

// The marked section as the player sends it to the feeder.
struct Section {
    bool active = false;   // play only the selection
    bool repeat = false;   // wrap at its end instead of stopping
    std::int64_t in = 0;   // first frame of the section
    std::int64_t out = 0;  // frame just after the section
    bool operator==(const Section&) const = default;
};

class SourceReader {
  public:
    static constexpr std::int64_t kCrossfadeFrames = 220;  // 5 ms
    // A section shorter than two crossfades is not honoured: playback runs on
    // and the loop driver acts at the mark out as it always did.
    static constexpr std::int64_t kMinSectionFrames = 2 * kCrossfadeFrames;

    SourceReader();

    void Start(std::shared_ptr<const SongBuffer> song, std::int64_t position, int direction);
    void SetSection(const Section& section) { section_ = section; }

    // Up to frames frames in play order into left and right: fewer only when
    // a boundary is reached (AtBoundary()); none when the song is not decoded
    // as far as they reach yet (Waiting()).
    std::size_t Read(float* left, float* right, std::size_t frames);

    // A lead-in for the stretcher: frames in play order from `distance`
    // frames before the position on, without moving it (silence outside the
    // decoded song).
    void ReadLeadIn(std::size_t distance, std::size_t frames, float* left, float* right);

    // Whether the frames a lead-in of distance would read (those within the
    // song) are decoded.
    bool LeadInThere(std::size_t distance) const;

    bool Waiting() const { return waiting_; }
    bool AtBoundary() const { return atBoundary_; }
    // Where playback ends in the play direction (the song's end or start, or
    // the mark that holds); nothing while it is not known yet (the song is
    // still being decoded) or while the section repeats.
    std::optional<std::int64_t> Boundary() const;
    // Whether that boundary is a mark (play-marks mode without repeat, the
    // mark out not past the song's end).
    bool BoundaryIsMark() const { return HoldsAtMark(); }

    std::int64_t Position() const { return position_; }
    int Direction() const { return direction_; }
    // The section as honoured now (inactive when it is too short).
    Section Effective() const;

  private:
    bool Repeats() const;
    bool HoldsAtMark() const;
    std::size_t ReadForward(float* left, float* right, std::size_t frames);
    std::size_t ReadBackward(float* left, float* right, std::size_t frames);
    // Frames [first, first + count), silence where they are not decoded
    // (outside the song).
    void ReadClipped(std::int64_t first, std::int64_t count, float* left, float* right);
    // Mixes the partner frames into the crossfade zone; zoneIndex counts
    // frames into the zone in play order.
    void BlendPartner(float* left, float* right, std::int64_t count, std::int64_t zoneIndex);

    std::shared_ptr<const SongBuffer> song_;
    Section section_;
    std::int64_t position_ = 0;
    int direction_ = 1;
    bool waiting_ = false;
    bool atBoundary_ = false;
    std::vector<float> partnerLeft_, partnerRight_;
};

}  // namespace platform::audio
