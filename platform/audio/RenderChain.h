#pragma once
// The sound of one song, block by block: the reader takes the song from the
// play position in the play direction, Rubber Band changes tempo and pitch,
// then tone, the meter (before volume and balance), balance and volume. The
// clock gives every output frame its place in the song. At a boundary (the
// song's end or start, or a mark that holds) the last 2 ms before it fade out
// and nothing after it is emitted.
//
// One thread at a time uses a chain: the feeder thread (or the device
// callback it lends the chain to), or the caller of the offline render.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBlock.h"
#include "platform/audio/GainStage.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/OutputClock.h"
#include "platform/audio/SourceReader.h"
#include "platform/audio/StretcherTiming.h"
#include "platform/audio/TimeStretcher.h"
#include "platform/audio/ToneFilter.h"

namespace platform::audio {

// The settings the chain follows while it plays, read anew for every block.
struct LiveSettings {
    double tempo = 1.0;       // source seconds per output second
    double pitchScale = 1.0;  // frequency ratio
    int volume = 256;
    int balance = 0;
    int bass = 0;
    int treble = 0;
};

class RenderChain {
  public:
    // background: the stretcher's timing after a live change is measured on
    // a worker thread (live playback) rather than at once (offline renders,
    // which then repeat exactly).
    RenderChain(std::shared_ptr<const SongBuffer> song, int quality, bool background);

    // Starts over at a source frame in a direction (+1 forwards, -1 backwards),
    // honouring this section. In a repeating section a start beyond the loop
    // in the play direction begins at the loop's start.
    void Restart(double startFrame, int direction, const Section& section,
                 const LiveSettings& settings);
    // A new section, taken on from where the output stands; positions stay
    // exact.
    void SetSection(const Section& section, const LiveSettings& settings);
    // The same where it needs no new start (which feeds the stretcher a
    // lead-in and looks up its timing): cheap enough for the device
    // callback. False, changing nothing, where it does.
    bool SetSectionInPlace(const Section& section);

    enum class Result {
        Block,     // a block was rendered
        Waiting,   // the song is not decoded that far yet; try again later
        Finished,  // the song's end went out; nothing more to render
    };
    Result Render(AudioBlock& block, const LiveSettings& settings);

    // The source frame of the next frame the chain will emit.
    double OutputPosition() const;
    int Direction() const { return direction_; }

  private:
    void Apply(const LiveSettings& settings);
    StretcherTiming StartTiming(const LiveSettings& settings) const;
    std::size_t LeadInFrames(const LiveSettings& settings) const;
    void FeedLeadIn(const LiveSettings& settings);
    bool FillStretcher();
    // Walks the frames' positions: fades out before a boundary, cuts at it.
    void PlaceFrames(std::size_t frames, BlockInfo& info);

    std::shared_ptr<const SongBuffer> song_;
    std::optional<double> SettledLag() const;

    const int quality_;
    const bool background_;
    TimeStretcher stretcher_;
    SourceReader reader_;
    OutputClock clock_;
    ToneFilter tone_;
    LevelMeter meter_;
    GainStage gains_;
    Section section_;

    Section Loop() const;

    double start_ = 0;
    std::uint64_t anchor_ = 0;  // see Playhead::anchor
    double startedAt_ = 0;      // see Playhead::startedAt
    int direction_ = 1;
    double tempo_ = 1;
    double pitchScale_ = 1;  // wanted; the stretcher may still be stepping towards it
    double inputTravel_ = 0;
    bool startPending_ = false;  // the start waits for its lead-in to be decoded
    bool draining_ = false;      // the reader is done; silence flushes the stretcher
    bool held_ = false;          // emitted up to a holding mark
    bool finished_ = false;      // emitted up to the song's end or start
    double boundary_ = 0;        // where it was held

    std::vector<float> left_, right_;
};

}  // namespace platform::audio
