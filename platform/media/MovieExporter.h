#pragma once
// Exports a movie's sound to a sound file.

#include <functional>
#include <string>

#include "platform/files/FolderItem.h"
#include "platform/media/Movie.h"

namespace platform {

class QTMovieExporterMBS {
  public:
    // Values of Lasterror.
    enum Error : int {
        kNoError = 0,
        kUnsupportedFileType = -1,  // only "AIFF" is written
        kCannotReadMovie = -2,
        kCannotWriteFile = -3,
        kCancelled = -4,  // stillWanted turned false
    };

    // True asks for progress to be shown while exporting. This layer shows
    // nothing itself: whoever shows progress listens through onProgress.
    bool Progress = false;
    // Kind of the last ConvertMovieToFile failure; kNoError after a success.
    int Lasterror = kNoError;
    // Told the share of the export done, from 0 to 1, on the exporting thread.
    std::function<void(double)> onProgress;
    // Asked on the exporting thread while the song's length is measured and
    // before every block of sound (a fraction of a second of audio: a few
    // milliseconds of work); once it is false the export stops (kCancelled)
    // and leaves the file untouched. Empty: the export runs to its end.
    std::function<bool()> stillWanted;

    // Writes the movie's sound to file as 16-bit PCM AIFF (filetype "AIFF")
    // at the sound's own channel count and rate, replacing the file in one
    // step. The creator code and flags have no meaning here (no export
    // settings are asked for). False, with Lasterror set and file untouched,
    // on any failure, a sound that gives no frame included
    // (kCannotReadMovie).
    bool ConvertMovieToFile(Movie& movie, const FolderItem& file, const std::string& filetype,
                            const std::string& filecreator, int flags);

  private:
    bool Convert(Movie& movie, const FolderItem& file, const std::string& filetype,
                 const std::string& filecreator, int flags);
};

}  // namespace platform
