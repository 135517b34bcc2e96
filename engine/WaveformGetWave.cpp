// WaveformCanvas::GetWave: the legacy creation's sound, the song decoded to
// 8-bit unsigned mono at its whole-hertz rate after a 72-byte header.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Trainer.h"
#include "engine/WaveformCanvas.h"
#include "platform/gui/LongTask.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/Movie.h"

namespace {

constexpr std::size_t kFramesPerRead = 8192;
// Frames reserved before reading (about 15 minutes at 44.1 kHz); the rest
// grows as the sound comes.
constexpr std::size_t kReserveFrames = std::size_t{1} << 25;
// More frames than any song holds (about 6,600 years at 768 kHz).
constexpr double kMostFrames = 1.6e14;

// The trackIndex-th sound track (1-based) of the movie; nothing when none.
std::shared_ptr<platform::Track> soundTrack(const platform::Movie& movie, int trackIndex) {
    int seen = 0;
    for (int i = 1; i <= movie.TrackCountMBS(); ++i) {
        auto track = movie.GetTrackIndexMBS(i);
        if (track && track->MediaType() == "soun" && ++seen == trackIndex) return track;
    }
    return nullptr;
}

// Full scale maps to 0 .. 255; louder samples are held there and NaN is
// silence (128).
std::uint8_t toUnsigned8(float v) {
    if (std::isnan(v)) v = 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
    const int level = static_cast<int>(std::floor(v * 128.0f)) + 128;
    return static_cast<std::uint8_t>(std::clamp(level, 0, 255));
}

enum class Decoded { Done, Cancelled, Failed };

// What the creation's worker holds: it may outlive GetWave (the program's end
// does not wait for it).
struct LegacyCreation {
    std::unique_ptr<platform::AudioDecoder> decoder;
    double start = 0;
    double length = 0;
    int rate = 0;
    std::vector<std::uint8_t> sound;
    Decoded outcome = Decoded::Done;
};

// Reads length seconds from start; runs on the task's worker thread.
Decoded decode(platform::AudioDecoder& decoder, double start, double length, int rate,
               platform::TaskProgress& progress, std::vector<std::uint8_t>& out) {
    if (start > 0) decoder.Seek(start);
    // The length comes from the file: held within what a vector can count,
    // and only a bounded part reserved ahead (the sound may be far shorter).
    const double frames = std::floor(length * rate);
    const std::size_t wanted =
        frames > 0 ? static_cast<std::size_t>(std::min(frames, kMostFrames)) : 0;
    out.reserve(WaveformCanvas::kSoundHeaderBytes + std::min(wanted, kReserveFrames));
    std::vector<float> buffer(kFramesPerRead);
    std::size_t done = 0;
    while (done < wanted) {
        if (progress.Cancelled()) return Decoded::Cancelled;
        const std::size_t got =
            decoder.Read(buffer.data(), std::min(kFramesPerRead, wanted - done));
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) out.push_back(toUnsigned8(buffer[i]));
        done += got;
        progress.SetFraction(static_cast<double>(done) / static_cast<double>(wanted));
    }
    return Decoded::Done;
}

}  // namespace

bool WaveformCanvas::GetWave(std::int32_t trackIndex, std::int32_t startSec, std::int32_t lengthSec,
                             const std::shared_ptr<platform::Movie>& movie, bool showProgress) {
    try {
        if (!movie) return false;
        const double duration = movie->DurationMBS();
        double start = startSec;
        if (duration < start) {
            start = duration;
        } else if (start < 0) {
            start = 0;
        }
        const double length =
            (lengthSec < 1 || lengthSec + start > duration) ? duration - start : lengthSec;

        auto fail = [this](const char* text) {
            lastError = text;
            return false;
        };
        auto track = soundTrack(*movie, trackIndex);
        if (!track) return fail("GetMovieIndTrackType failed.");
        if (track->MediaSampleDescriptionCount() < 1) return fail("GetTrackMedia failed.");
        auto description = track->MediaSampleDescription(1);
        if (!description) return fail("GetMediaSampleDescription failed.");
        SoundSampleRate = static_cast<std::int32_t>(description->SampleRate);
        if (SoundSampleRate < 1) return fail("MovieExportSetSampleDescription failed.");
        if (BitSize != 8) return fail("MovieExportSetSampleDescription failed.");
        std::unique_ptr<platform::AudioDecoder> decoder = movie->OpenDecoder(1, SoundSampleRate);
        if (!decoder) return fail("OpenDefaultComponent failed.");

        if (useWave && !Trainer::boolUseCachePic) {
            if (!taskRunner_) {
                ownRunner_ = platform::MakeDialogTaskRunner();
                taskRunner_ = ownRunner_.get();
            }
            auto job = std::make_shared<LegacyCreation>();
            job->decoder = std::move(decoder);
            job->start = start;
            job->length = length;
            job->rate = SoundSampleRate;
            job->sound.assign(kSoundHeaderBytes, 0);
            const bool ended = taskRunner_->Run(
                "Generating waveform...", showProgress, [job](platform::TaskProgress& progress) {
                    // Nothing may escape the worker: what the
                    // decoder throws fails this creation.
                    try {
                        job->outcome = decode(*job->decoder, job->start, job->length, job->rate,
                                              progress, job->sound);
                    } catch (...) {
                        job->outcome = Decoded::Failed;
                    }
                });
            // Left running as the program ends: its sound is not ours to take.
            if (!ended || job->outcome != Decoded::Done)
                return fail("PutMovieIntoTypedHandle failed.");
            if (job->sound.size() == kSoundHeaderBytes)
                return fail("SoundHandle.GetHandleSize failed.");
            SoundMemoryBlock = std::move(job->sound);
        }
        ZoomSetting = 1;
        return true;
    } catch (...) {
        return false;
    }
}
