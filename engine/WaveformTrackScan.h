#pragma once
// What the waveform creation learns of a song before reading it: its sound
// parameters and whether it is a video.

#include "platform/files/FolderItem.h"

namespace platform {
class Movie;
}

namespace wave {

struct SongTracks {
    int channels = 0;
    int sampleSize = 0;  // bits
    double rate = 0;     // Hz
    bool hasVideoTrack = false;
};

// Goes through every track: a "vide" track marks a video; the sound
// description of the last "soun" track (its last description) gives the
// sound parameters.
SongTracks scanTracks(const platform::Movie& movie);

// The file's extension, in any letter case, is one of the video extensions.
bool hasVideoExtension(const platform::FolderItem& file);

}  // namespace wave
