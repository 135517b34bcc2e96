/*
 * Scans a movie's tracks for its sound parameters and for a video track, and matches a file's
 * extension against a fixed list of video extensions. A null track is skipped, and each sound
 * description found overwrites the fields set by any earlier one.
 */
#include "engine/WaveformTrackScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/media/Movie.h"

namespace wave {

namespace {

// "wmv" stands in the list twice and "4v" is an entry of its own.
constexpr std::array<const char*, 27> kVideoExtensions = {
    "mpg",   "mpeg", "mov",  "wmv", "3g2", "3gp", "asf", "asx", "avi",
    "bdmv",  "dat",  "divx", "4v",  "flv", "m4v", "mkv", "mp4", "mp4v",
    "mpeg4", "mpe",  "rmvb", "rm",  "rv",  "swf", "wm",  "wmv", "xvid"};

}  // namespace

SongTracks scanTracks(const platform::Movie& movie) {
    SongTracks found;
    // Tracks are numbered from 1 up to and including TrackCountMBS.
    for (int i = 1; i <= movie.TrackCountMBS(); ++i) {
        std::shared_ptr<platform::Track> track = movie.GetTrackIndexMBS(i);
        if (!track) continue;
        const std::string type = track->MediaType();
        if (type == "vide") found.hasVideoTrack = true;
        // A track of any other type adds nothing.
        if (type != "soun") continue;
        for (int d = 1; d <= track->MediaSampleDescriptionCount(); ++d) {
            if (auto sound = track->MediaSampleDescription(d)) {
                // With sound tracks at 44100 Hz and then 48000 Hz, rate ends at 48000.
                found.channels = sound->ChannelCount;
                found.sampleSize = sound->SampleSize;
                found.rate = sound->SampleRate;
            }
        }
    }
    return found;
}

bool hasVideoExtension(const platform::FolderItem& file) {
    std::string ext = file.Extension();
    // The extension is lowered first, so "MP4" matches the entry "mp4". The cast to unsigned char
    // keeps bytes above 127 valid input to std::tolower.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kVideoExtensions.begin(), kVideoExtensions.end(),
                       [&](const char* v) { return ext == v; });
}

}  // namespace wave
