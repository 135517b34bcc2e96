#pragma once
// The main window's test export (frmMain.exportAudio): the loaded song's sound
// written to the file "Test Export" in the Desktop folder through the movie
// exporter, with a progress dialog. There is no export settings dialog on this
// platform: the exporter writes AIFF.

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Movie;
class LongTaskRunner;
}  // namespace platform

namespace wave {

// Tells the outcome through showMessage: "That file seems to not be a movie."
// without a movie, else "Saved movie to file Test Export." or "Error on
// converting movie: " and the exporter's error number; nothing when the
// user cancelled it (the export then ends within a block of sound) or the
// program ends first.
void exportAudio(const std::shared_ptr<platform::Movie>& movie, platform::LongTaskRunner& runner,
                 const std::function<void(const std::string&)>& showMessage);

}  // namespace wave
