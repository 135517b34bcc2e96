/*
 * Builds the program's media functions: movies opened through the media layer, sound exported with
 * its AIFF exporter, and digests read by readMD5FileHash.
 */
#include "engine/WaveformMedia.h"

#include "platform/media/Movie.h"
#include "platform/media/MovieExporter.h"

namespace wave {

WaveformMedia programWaveformMedia() {
    WaveformMedia media;
    media.open = [](const platform::FolderItem& file) { return platform::Movie::Open(file); };
    media.exportAiff = [](platform::Movie& movie, const platform::FolderItem& file,
                          const std::function<bool()>& stillWanted) {
        platform::QTMovieExporterMBS exporter;
        // No progress dialog; the export asks stillWanted instead, so a cancelled build stops it.
        exporter.Progress = false;
        exporter.stillWanted = stillWanted;
        return exporter.ConvertMovieToFile(movie, file, "AIFF", "", 8);
    };
    media.readDigest = modReusableMethods::readMD5FileHash;
    return media;
}

}  // namespace wave
