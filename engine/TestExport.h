#pragma once
// The main window's test export (frmMain.exportAudio): the loaded song's sound
// written to the file "Test Export" in the Desktop folder through the movie
// exporter. There is no export settings dialog on this platform: the exporter
// writes its own format.

#include <functional>
#include <memory>
#include <string>

#include "platform/files/FolderItem.h"

namespace platform {
class Movie;
}

namespace wave {

// The movie exporter as the test export uses it.
class MovieExporter {
public:
    virtual ~MovieExporter() = default;
    virtual void SetProgress(bool shown) = 0;
    virtual bool ConvertMovieToFile(platform::Movie& movie, const platform::FolderItem& file,
                                    const std::string& fileType, const std::string& creator,
                                    int flags) = 0;
    virtual int Lasterror() const = 0;
};

// Tells the outcome through showMessage: "That file seems to not be a movie."
// without a movie, else "Saved movie to file Test Export." or "Error on
// converting movie: " and the exporter's error number.
void exportAudio(const std::shared_ptr<platform::Movie>& movie, MovieExporter& exporter,
                 const std::function<void(const std::string&)>& showMessage);

}  // namespace wave
