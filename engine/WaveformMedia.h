#pragma once
// How the waveform creation reaches songs: reading a song whole for its hash
// key, opening it as a movie and exporting a movie's sound to an AIFF file.
// The program uses the media layer's; tests hand in their own.

#include <functional>
#include <memory>
#include <optional>

#include "engine/modReusableMethods.h"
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
    // The song's digest (modReusableMethods::readMD5FileHash when not set):
    // asks the second argument between chunks and gives nothing once it says
    // no. Runs on a worker thread.
    std::function<std::optional<modReusableMethods::FileDigest>(const platform::FolderItem&,
                                                                const std::function<bool()>&)>
        readDigest;
};

// The program's: the media layer's movies and its AIFF exporter.
WaveformMedia programWaveformMedia();

}  // namespace wave
