#pragma once
// How the waveform creation reaches songs: opening them as movies and
// exporting a movie's sound to an AIFF file. The program uses the media
// layer's; tests hand in their own.

#include <functional>
#include <memory>

#include "platform/files/FolderItem.h"

namespace platform {
class Movie;
}

namespace wave {

struct WaveformMedia {
    // The song opened as a movie; nothing when it is none.
    std::function<std::shared_ptr<platform::Movie>(const platform::FolderItem&)> open;
    // Writes the movie's sound to the file as AIFF; false when it could not
    // or when stillWanted turned false (asked before every block of sound),
    // the file then untouched.
    std::function<bool(platform::Movie&, const platform::FolderItem&,
                       const std::function<bool()>& stillWanted)>
        exportAiff;
};

// The program's: the media layer's movies and its AIFF exporter.
WaveformMedia programWaveformMedia();

}  // namespace wave
