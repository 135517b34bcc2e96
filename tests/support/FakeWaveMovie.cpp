/*
 * Builds movies whose tracks, raw sound spans and decoded frames come from a FakeSound's sample
 * function, copying each frame's one value into every channel asked for. FakeWaveMedia opens these
 * movies by file name and turns each export into an entry of sounds, so an exported file opens as
 * exportedSound. SwellingTone and SwellingSound make a ready test sound.
 */
#include "tests/support/FakeWaveMovie.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace testsupport {

namespace {

// Keeps its description count apart from its description, so a sound track can list a description
// that it then cannot give.
class FakeTrack : public platform::Track {
  public:
    FakeTrack(std::string type, std::optional<platform::SoundSampleDescription> d)
        : type_(std::move(type)), description_(d) {}
    std::string MediaType() const override { return type_; }
    int MediaSampleDescriptionCount() const override { return description_ || listed_ ? 1 : 0; }
    std::optional<platform::SoundSampleDescription> MediaSampleDescription(
        int index) const override {
        if (index != 1) return std::nullopt;
        return description_;
    }
    bool listed_ = false;  // counts a description even without one

  private:
    std::string type_;
    std::optional<platform::SoundSampleDescription> description_;
};

// Mono or stereo float frames of the fake sound, at the sound's own rate.
class FakeDecoder : public platform::AudioDecoder {
  public:
    FakeDecoder(FakeSound sound, int channels) : sound_(std::move(sound)), channels_(channels) {}
    int channels() const override { return channels_; }
    int sampleRate() const override { return static_cast<int>(sound_.rate); }
    double durationEstimate() const override { return sound_.frames / sound_.rate; }
    // Reads from the current position until maxFrames or the sound's end, so a read at the end
    // returns 0.
    std::size_t Read(float* out, std::size_t maxFrames) override {
        std::size_t n = 0;
        for (; n < maxFrames && position_ < sound_.frames; ++n, ++position_) {
            const float v = sound_.sample(position_) / 32768.0f;
            for (int c = 0; c < channels_; ++c) out[n * channels_ + c] = v;
        }
        return n;
    }
    bool Seek(double seconds) override {
        // Seeking only moves the frame counter: 1.5 s at 44100 Hz puts the next read at frame
        // 66150.
        position_ = static_cast<std::int64_t>(seconds * sound_.rate);
        return true;
    }

  private:
    FakeSound sound_;
    int channels_;
    std::int64_t position_ = 0;
};

}  // namespace

FakeWaveMovie::FakeWaveMovie(platform::FolderItem file, FakeSound sound)
    : file_(std::move(file)), sound_(std::move(sound)) {
    if (sound_.hasVideoTrack) tracks_.push_back(std::make_shared<FakeTrack>("vide", std::nullopt));
    if (sound_.hasSoundTrack) {
        platform::SoundSampleDescription d;
        d.ChannelCount = sound_.channels;
        d.SampleSize = 16;
        d.SampleRate = sound_.rate;
        auto track = std::make_shared<FakeTrack>(
            "soun", sound_.soundDescriptionMissing ? std::nullopt : std::make_optional(d));
        // Listed even when the description is missing, so the track reports one description and
        // then gives none.
        track->listed_ = true;
        tracks_.push_back(track);
    }
}

std::shared_ptr<platform::Track> FakeWaveMovie::GetTrackIndexMBS(int index) const {
    if (index < 1 || index > TrackCountMBS()) return nullptr;
    return tracks_[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<platform::Track> FakeWaveMovie::SoundTrack() const {
    for (const auto& t : tracks_) {
        if (t->MediaType() == "soun") return t;
    }
    return nullptr;
}

double FakeWaveMovie::DurationMBS() {
    if (sound_.onDuration) sound_.onDuration();
    // With duration left at -1, 441000 frames at 44100 Hz report 10 s; onDuration fires first, on
    // every call.
    return sound_.duration >= 0 ? sound_.duration : sound_.frames / sound_.rate;
}

std::optional<std::vector<std::int16_t>> FakeWaveMovie::SoundRawDataMBS(double start, double length,
                                                                        int channels, int,
                                                                        double rate) {
    // Counted and passed to onSpan before any check, so refused spans count too.
    ++spansRead_;
    if (sound_.onSpan) sound_.onSpan(start);
    if (!sound_.hasSoundTrack || rate < 1 || channels < 1) return std::nullopt;
    if (sound_.unreadableFrom >= 0 && start >= sound_.unreadableFrom) return std::nullopt;
    // Example: start 1.0 and length 0.5 at 44100 Hz give frames 44100 to 66150, cut to 50000 if
    // the sound has only 50000 frames; a start at or past the end gives nothing.
    const auto first = static_cast<std::int64_t>(std::llround(start * rate));
    const auto end =
        std::min(sound_.frames, first + static_cast<std::int64_t>(std::llround(length * rate)));
    if (first >= end) return std::nullopt;
    std::vector<std::int16_t> values;
    values.reserve(static_cast<std::size_t>((end - first) * channels));
    for (std::int64_t f = first; f < end; ++f) {
        const std::int16_t v = sound_.sample(f);
        for (int c = 0; c < channels; ++c) values.push_back(v);
    }
    return values;
}

std::unique_ptr<platform::AudioDecoder> FakeWaveMovie::OpenDecoder(int channels, int,
                                                                   std::string*) const {
    if (!sound_.hasSoundTrack || sound_.decoderFails) return nullptr;
    return std::make_unique<FakeDecoder>(sound_, channels);
}

wave::WaveformMedia FakeWaveMedia::media() {
    wave::WaveformMedia m;
    // Captures this, so the FakeWaveMedia must outlive what it returns; each movie gets its own
    // copy of the sound, and files match by name alone, whatever their folder.
    m.open = [this](const platform::FolderItem& f) -> std::shared_ptr<platform::Movie> {
        auto it = sounds.find(f.Name());
        if (it == sounds.end()) return nullptr;
        return std::make_shared<FakeWaveMovie>(f, it->second);
    };
    // Never calls the progress callback and always succeeds; the file written holds just the four
    // bytes FORM.
    m.exportAiff = [this](platform::Movie&, const platform::FolderItem& f,
                          const std::function<bool()>&) {
        exports.push_back(f.path());
        sounds[f.Name()] = exportedSound;
        std::ofstream(f.path()) << "FORM";
        return true;
    };
    return m;
}

std::function<std::int16_t(std::int64_t)> SwellingTone(double rate) {
    // A fast sawtooth whose loudness rises and falls every eight seconds.
    const auto period = static_cast<std::int64_t>(rate) * 8;
    // Example at 44100 Hz: the period is 352800 frames, and loudness climbs from 0.1 at phase 0 to
    // 1.0 at phase 176400 and back; the sawtooth runs from -100 to 99, so samples reach -30000 to
    // 29700 at full loudness.
    return [period](std::int64_t frame) {
        const std::int64_t phase = frame % period;
        const std::int64_t half = period / 2;
        const double loudness =
            0.1 + 0.9 * static_cast<double>(phase < half ? phase : period - phase) / half;
        const auto saw = static_cast<int>((frame * 37) % 200) - 100;
        return static_cast<std::int16_t>(saw * 300 * loudness);
    };
}

FakeSound SwellingSound(double seconds) {
    FakeSound s;
    s.frames = static_cast<std::int64_t>(seconds * 44100);
    s.sample = SwellingTone(44100);
    return s;
}

}  // namespace testsupport
