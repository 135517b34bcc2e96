#pragma once
// Builds a song's waveform picture from its sound (the new, faster creation).
// Runs on a worker thread: it reads only its request and the build's cancel
// signal, and touches no widget and no other program state.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/WaveformMedia.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/Picture.h"

namespace wave {

// Everything one build needs, taken by value when the build starts.
struct WaveBuildRequest {
    platform::FolderItem file;
    std::string key;              // the song's hash key (the cache file's name); may be empty
    std::int32_t generation = 0;  // the build's number, never 0
    bool allowExport = false;     // the export fallback may run
    platform::FolderItem scratchFolder;  // where the export fallback's temporary file goes
    int decoders = 1;                    // decoders that may read the song at once
    // The loaded song's movie, when it plays request.file: its length,
    // measured once for the load, is the build's too. May be empty.
    std::shared_ptr<platform::Movie> song;
};

enum class WaveOutcome {
    Complete,   // every span read and every column drawn: may be cached
    Partial,    // sound stopped coming early: shown, not cached
    Video,      // a video: the flat picture
    Failure,    // no readable sound, or an error: the failure picture
    Cancelled,  // a newer load or the time-out: nothing to install
};

struct WaveBuildResult {
    WaveOutcome outcome = WaveOutcome::Failure;
    platform::PicturePtr picture;  // none when cancelled
};

}  // namespace wave

namespace Trainer {

// The waveform of request.file. stillWanted is asked before every span and
// every column; once it is false the build gives up (Cancelled).
wave::WaveBuildResult getWaveForm(const wave::WaveBuildRequest& request,
                                  const wave::WaveformMedia& media,
                                  const std::function<bool()>& stillWanted);

}  // namespace Trainer
