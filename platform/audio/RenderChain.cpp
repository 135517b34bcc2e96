#include "platform/audio/RenderChain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::audio {

namespace {

// Output frames over which the sound fades out before a boundary (2 ms).
constexpr double kBoundaryFadeFrames = 0.002 * kEngineRate;
// The shortest lead-in fed before a start (23 ms).
constexpr double kMinLeadInFrames = 1024;
// The largest step of pitch a block takes (cents). Rubber Band follows a
// sudden jump of an octave with a burst of high frequencies only 60 dB below
// the sound; in steps of 200 cents a block (an octave in 35 ms) it stays 66 dB
// below, while a semitone or less still comes in one step.
constexpr double kMostCentsPerBlock = 200;

// The pitch a block plays at on its way from `now` to `wanted`.
double PitchStep(double now, double wanted) {
    const double cents = 1200.0 * std::log2(wanted / now);
    if (!(std::fabs(cents) > kMostCentsPerBlock)) return wanted;
    return now * std::exp2(std::copysign(kMostCentsPerBlock, cents) / 1200.0);
}

// The song's frames a start feeds the stretcher before its start frame.
double LeadInOf(const StretcherTiming& timing, double tempo) {
    return std::max(kMinLeadInFrames, timing.startOffset * tempo);
}

}  // namespace

RenderChain::RenderChain(std::shared_ptr<const SongBuffer> song, int quality, bool background)
    : song_(std::move(song)),
      quality_(quality),
      background_(background),
      stretcher_(quality),
      left_(TimeStretcher::kMaxFeed),
      right_(TimeStretcher::kMaxFeed) {}

void RenderChain::Restart(double startFrame, int direction, const Section& section,
                          const LiveSettings& settings) {
    direction_ = direction < 0 ? -1 : 1;
    section_ = section;
    reader_.SetSection(section);
    std::int64_t start = std::llround(std::max(0.0, startFrame));
    reader_.Start(song_, start, direction_);
    Section loop = Loop();
    if (loop.active) {
        if (direction_ > 0 && start >= loop.out) start = loop.in;
        if (direction_ < 0 && start <= loop.in) start = loop.out;
        reader_.Start(song_, start, direction_);
    }
    start_ = static_cast<double>(start);
    startedAt_ = start_;
    ++anchor_;
    tempo_ = settings.tempo;
    pitchScale_ = settings.pitchScale;
    // A start where the song is not decoded yet waits until the lead-in is,
    // so that the stretcher starts on the song rather than on silence.
    startPending_ = !reader_.LeadInThere(LeadInFrames(settings));
    if (!startPending_) FeedLeadIn(settings);
    clock_.Start(settings.tempo);
    tone_.Reset(settings.bass, settings.treble);
    gains_.Reset(settings.volume, settings.balance);
    meter_.Reset();
    inputTravel_ = 0;
    draining_ = held_ = finished_ = false;
}

StretcherTiming RenderChain::StartTiming(const LiveSettings& settings) const {
    return background_ ? TimingNearest(quality_, settings.tempo, settings.pitchScale)
                       : TimingNow(quality_, settings.tempo, settings.pitchScale);
}

std::size_t RenderChain::LeadInFrames(const LiveSettings& settings) const {
    return static_cast<std::size_t>(std::lround(LeadInOf(StartTiming(settings), settings.tempo)));
}

void RenderChain::FeedLeadIn(const LiveSettings& settings) {
    // The song just before the start goes in first, faded in, so that the
    // stretcher starts on a settled window and its output lines up with the
    // start: what the lead-in adds, and what the stretcher would bring early
    // or late, is dropped from the output.
    const StretcherTiming timing = StartTiming(settings);
    const double leadIn = LeadInOf(timing, settings.tempo);
    const double extraDrop = leadIn / settings.tempo - timing.startOffset;
    stretcher_.Restart(settings.tempo, settings.pitchScale,
                       static_cast<std::size_t>(std::lround(extraDrop)));
    const auto frames = static_cast<std::size_t>(std::lround(leadIn));
    for (std::size_t done = 0; done < frames;) {
        std::size_t n = std::min(frames - done, TimeStretcher::kMaxFeed);
        reader_.ReadLeadIn(frames - done, n, left_.data(), right_.data());
        for (std::size_t i = 0; i < n; ++i) {
            double x = static_cast<double>(done + i) / static_cast<double>(frames);
            auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
            left_[i] *= gain;
            right_[i] *= gain;
        }
        stretcher_.Feed(left_.data(), right_.data(), n);
        done += n;
    }
}

void RenderChain::SetSection(const Section& section, const LiveSettings& settings) {
    if (!SetSectionInPlace(section)) Restart(OutputPosition(), direction_, section, settings);
}

bool RenderChain::SetSectionInPlace(const Section& section) {
    if (section == section_) return true;
    const bool concerned = section.active || section_.active;
    if (!concerned || finished_) {
        section_ = section;
        reader_.SetSection(section);
        return true;
    }
    if (held_) return false;
    // The play goes on from where the output stands. If the reader, which
    // runs ahead of the output, took the same way as the new section would
    // (no wrap or stop in between), the stretcher keeps what it holds and only
    // the positions are anchored anew.
    const double position = OutputPosition();
    const Section before = section_;
    section_ = section;
    reader_.SetSection(section);
    const Section loop = Loop();
    double expected = position + direction_ * (inputTravel_ - clock_.Travel());
    if (loop.active) {
        expected = FoldIntoLoop(expected, static_cast<double>(loop.in),
                                static_cast<double>(loop.out), direction_);
    }
    if (std::fabs(expected - static_cast<double>(reader_.Position())) > 2) {
        section_ = before;
        reader_.SetSection(before);
        return false;
    }
    start_ = position - direction_ * clock_.Travel();
    startedAt_ = std::numeric_limits<double>::quiet_NaN();
    ++anchor_;
    return true;
}

Section RenderChain::Loop() const {
    Section s = reader_.Effective();
    if (!s.repeat) s.active = false;
    return s;
}

double RenderChain::OutputPosition() const {
    if (held_) return boundary_;
    Section loop = Loop();
    double position = start_ + direction_ * clock_.Travel();
    if (!loop.active) return position;
    return FoldIntoLoop(position, static_cast<double>(loop.in), static_cast<double>(loop.out),
                        direction_);
}

std::optional<double> RenderChain::SettledLag() const {
    std::optional<StretcherTiming> timing =
        background_ ? TimingSoonWithoutWaiting(quality_, tempo_, pitchScale_)
                    : TimingNow(quality_, tempo_, pitchScale_);
    if (!timing) return std::nullopt;
    return timing->settledLag;
}

void RenderChain::Apply(const LiveSettings& settings) {
    tone_.SetTargets(settings.bass, settings.treble);
    gains_.SetTargets(settings.volume, settings.balance);
    const double pitch = PitchStep(stretcher_.PitchScale(), settings.pitchScale);
    if (stretcher_.SetRatios(settings.tempo, pitch)) {
        clock_.Change(settings.tempo, stretcher_.OutputDelay(), stretcher_.Available());
    }
    tempo_ = settings.tempo;
    // The pitch on its way: the clock settles only after the last step, so
    // its timing is that of the pitch wanted.
    pitchScale_ = settings.pitchScale;
}

RenderChain::Result RenderChain::Render(AudioBlock& block, const LiveSettings& settings) {
    if (finished_) return Result::Finished;
    Apply(settings);
    BlockInfo& info = block.info;
    info = BlockInfo{};
    if (held_) {
        std::fill(left_.begin(), left_.begin() + kBlockFrames, 0.0f);
        std::fill(right_.begin(), right_.begin() + kBlockFrames, 0.0f);
        info.frames = kBlockFrames;
        info.position = boundary_;
        info.heldFrom = 0;
    } else {
        // A start placed by the length estimate beyond the end the decode
        // found: the play starts where the reader really does.
        const std::optional<std::int64_t> end = song_->End();
        if (inputTravel_ == 0 && end && start_ > static_cast<double>(*end)) {
            Restart(static_cast<double>(*end), direction_, section_, settings);
        }
        if (startPending_) {
            if (!reader_.LeadInThere(LeadInFrames(settings))) return Result::Waiting;
            Restart(start_, direction_, section_, settings);
        }
        if (!FillStretcher()) return Result::Waiting;
        std::size_t n = stretcher_.Retrieve(left_.data(), right_.data(), kBlockFrames);
        PlaceFrames(n, info);
        tone_.Process(left_.data(), right_.data(), info.frames);
        clock_.Correct(inputTravel_, SettledLag());
    }
    meter_.Measure(left_.data(), right_.data(), info.frames);
    gains_.Process(left_.data(), right_.data(), block.samples.data(), info.frames);
    info.levelLeft = meter_.Left();
    info.levelRight = meter_.Right();
    if (info.end) finished_ = true;
    return Result::Block;
}

bool RenderChain::FillStretcher() {
    while (stretcher_.Available() < kBlockFrames) {
        std::size_t wanted = stretcher_.InputWanted();
        if (!draining_) {
            std::size_t got = reader_.Read(left_.data(), right_.data(), wanted);
            if (got > 0) {
                stretcher_.Feed(left_.data(), right_.data(), got);
                inputTravel_ += static_cast<double>(got);
                continue;
            }
            if (reader_.Waiting()) return false;
            draining_ = true;  // at a boundary: silence flushes out what is left
        }
        std::fill(left_.begin(), left_.begin() + wanted, 0.0f);
        std::fill(right_.begin(), right_.begin() + wanted, 0.0f);
        stretcher_.Feed(left_.data(), right_.data(), wanted);
        inputTravel_ += static_cast<double>(wanted);
    }
    return true;
}

void RenderChain::PlaceFrames(std::size_t frames, BlockInfo& info) {
    const std::optional<std::int64_t> boundary = reader_.Boundary();
    const bool boundaryIsMark = reader_.BoundaryIsMark();
    const double fade = kBoundaryFadeFrames * tempo_;
    info.frames = static_cast<std::uint32_t>(frames);
    double first = 0, last = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double travel = clock_.Next();
        double position = start_ + direction_ * travel;
        if (i == 0) first = travel;
        last = travel;
        if (!boundary) continue;
        double before = (static_cast<double>(*boundary) - position) * direction_;
        if (before <= 0) {
            std::fill(left_.begin() + i, left_.begin() + frames, 0.0f);
            std::fill(right_.begin() + i, right_.begin() + frames, 0.0f);
            if (boundaryIsMark) {
                held_ = true;
                boundary_ = static_cast<double>(*boundary);
                info.heldFrom = static_cast<std::uint32_t>(i);
            } else {
                info.end = true;
                info.frames = static_cast<std::uint32_t>(i);
            }
            break;
        }
        if (before < fade) {
            float gain = static_cast<float>(before / fade);
            left_[i] *= gain;
            right_[i] *= gain;
        }
    }
    const Section loop = Loop();
    info.step = frames > 1 ? direction_ * (last - first) / static_cast<double>(frames - 1)
                           : direction_ * tempo_;
    info.position = start_ + direction_ * first;
    info.unfolded = info.position;
    info.anchor = anchor_;
    info.startedAt = startedAt_;
    if (loop.active) {
        info.loopIn = static_cast<double>(loop.in);
        info.loopOut = static_cast<double>(loop.out);
        info.position = FoldIntoLoop(info.position, info.loopIn, info.loopOut, info.step);
    }
}

}  // namespace platform::audio
