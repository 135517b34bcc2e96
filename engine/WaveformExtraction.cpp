#include "engine/WaveformExtraction.h"

#include <unistd.h>

#include <optional>

#include "engine/WavePictures.h"
#include "engine/WaveformColumns.h"
#include "engine/WaveformReading.h"
#include "engine/WaveformTrackScan.h"
#include "platform/media/Movie.h"

namespace Trainer {

namespace {

using wave::WaveBuildResult;
using wave::WaveOutcome;

WaveBuildResult failure() {
    return {WaveOutcome::Failure, wave::makePlaceholder(wave::Placeholder::Failure)};
}

// The export fallback's temporary AIFF: named for this process and build, so
// that two builds never share it, and deleted when the build is done with it.
class TemporarySoundFile {
  public:
    TemporarySoundFile(const platform::FolderItem& folder, std::int32_t generation)
        : file_(folder.Child("temp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(generation) + ".aif")) {}
    ~TemporarySoundFile() { file_.Delete(); }
    TemporarySoundFile(const TemporarySoundFile&) = delete;
    TemporarySoundFile& operator=(const TemporarySoundFile&) = delete;
    const platform::FolderItem& file() const { return file_; }

  private:
    platform::FolderItem file_;
};

WaveBuildResult build(const wave::WaveBuildRequest& request, const wave::WaveformMedia& media,
                      const std::function<bool()>& stillWanted) {
    const WaveBuildResult cancelled{WaveOutcome::Cancelled, nullptr};
    // Asked between the steps that take long on a long song (opening,
    // measuring, exporting), so that a cancelled build ends soon.
    std::shared_ptr<platform::Movie> movie = media.open(request.file);
    if (!stillWanted()) return cancelled;
    if (!movie) return failure();

    const wave::SongTracks tracks = wave::scanTracks(*movie);
    if (tracks.hasVideoTrack || wave::hasVideoExtension(request.file)) {
        return {WaveOutcome::Video, wave::makePlaceholder(wave::Placeholder::Flat)};
    }

    if (!stillWanted()) return cancelled;
    // The length is measured (on a long MP3, a pass through its packets)
    // while the decoders read the file's packets; the loaded song's
    // measurement is shared, not made twice.
    platform::Movie& measured =
        request.song && request.song->File().path() == request.file.path() ? *request.song : *movie;
    measured.StartDurationMBS();
    std::optional<double> length;
    auto lengthOnce = [&]() -> std::optional<double> {
        if (!length) length = measured.DurationMBS(stillWanted);
        return length;
    };
    wave::SongSound sound{movie, request.file, 0, static_cast<int>(tracks.rate)};
    std::optional<wave::SongMagnitudes> magnitudes = wave::readMagnitudesInParallel(
        sound, [&lengthOnce] { return lengthOnce().value_or(0.0); }, request.decoders, stillWanted);
    if (!magnitudes || !lengthOnce()) return cancelled;
    sound.duration = *lengthOnce();

    // Sound that cannot be read raw may still be read from an exported copy,
    // with the parameters found above.
    std::optional<TemporarySoundFile> exported;
    if (magnitudes->values.empty() && request.allowExport && media.exportAiff) {
        if (!request.scratchFolder.CreateAsFolder()) return failure();
        exported.emplace(request.scratchFolder, request.generation);
        exported->file().Delete();
        (void)media.exportAiff(*movie, exported->file(), stillWanted);
        if (!stillWanted()) return cancelled;
        sound.movie = media.open(exported->file());
        if (!sound.movie) return failure();
        sound.file = exported->file();
        magnitudes = wave::readMagnitudesInParallel(sound, request.decoders, stillWanted);
        if (!magnitudes) return {WaveOutcome::Cancelled, nullptr};
    }
    if (magnitudes->values.empty()) return failure();  // no readable sound

    auto lines = wave::waveColumns(magnitudes->values, magnitudes->peak, stillWanted);
    if (!lines) return {WaveOutcome::Cancelled, nullptr};
    return {magnitudes->complete ? WaveOutcome::Complete : WaveOutcome::Partial,
            wave::drawWavePicture(*lines)};
}

}  // namespace

WaveBuildResult getWaveForm(const wave::WaveBuildRequest& request, const wave::WaveformMedia& media,
                            const std::function<bool()>& stillWanted) {
    try {
        return build(request, media, stillWanted);
    } catch (...) {
        return failure();
    }
}

}  // namespace Trainer
