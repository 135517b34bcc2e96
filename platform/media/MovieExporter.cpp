#include "platform/media/MovieExporter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/media/AiffWriter.h"
#include "platform/media/SoundStream.h"

namespace platform {

namespace {

constexpr std::size_t kBlockFrames = 16384;

}  // namespace

bool QTMovieExporterMBS::ConvertMovieToFile(Movie& movie, const FolderItem& file,
                                            const std::string& filetype,
                                            const std::string& filecreator, int flags) {
    // Whatever the reading or writing throws (out of memory, for one) fails
    // this export; nothing leaves the exporting thread.
    try {
        return Convert(movie, file, filetype, filecreator, flags);
    } catch (...) {
        Lasterror = kCannotReadMovie;
        return false;
    }
}

bool QTMovieExporterMBS::Convert(Movie& movie, const FolderItem& file, const std::string& filetype,
                                 const std::string& /*filecreator*/, int /*flags*/) {
    Lasterror = kNoError;
    if (filetype != "AIFF") {
        Lasterror = kUnsupportedFileType;
        return false;
    }
    auto sound =
        ffmpeg::SoundStream::Open(movie.File().path(), ffmpeg::SampleKind::Int16, 0, 0, nullptr);
    if (!sound) {
        Lasterror = kCannotReadMovie;
        return false;
    }
    if (file.isNil()) {
        Lasterror = kCannotWriteFile;
        return false;
    }
    auto wanted = [this] { return !stillWanted || stillWanted(); };
    const std::optional<double> length = movie.DurationMBS(wanted);
    if (!length) {
        Lasterror = kCancelled;
        return false;
    }
    AiffWriter out(file.path(), sound->channels(), sound->rate());
    const double expected = *length * sound->rate();
    auto report = [this](double share) {
        if (onProgress) onProgress(std::clamp(share, 0.0, 1.0));
    };
    report(0);
    std::vector<std::int16_t> block(kBlockFrames * static_cast<std::size_t>(sound->channels()));
    double written = 0;
    while (out.ok()) {
        if (!wanted()) {
            Lasterror = kCancelled;
            return false;
        }
        std::size_t got = sound->Read(block.data(), kBlockFrames);
        if (got == 0) break;
        out.Append(block.data(), got);
        written += static_cast<double>(got);
        // The last share is reported only once the file is in place.
        if (expected > 0) report(std::min(written / expected, 0.999));
    }
    // A sound that gives nothing is no export: the file is left untouched.
    if (out.ok() && written == 0) {
        Lasterror = kCannotReadMovie;
        return false;
    }
    if (!out.Finish()) {
        Lasterror = kCannotWriteFile;
        return false;
    }
    report(1);
    return true;
}

}  // namespace platform
