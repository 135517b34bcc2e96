#include "engine/TestExport.h"

#include "platform/text/Text.h"

namespace wave {

void exportAudio(const std::shared_ptr<platform::Movie>& movie, MovieExporter& exporter,
                 const std::function<void(const std::string&)>& showMessage) {
    if (!movie) {
        showMessage("That file seems to not be a movie.");
        return;
    }
    exporter.SetProgress(true);
    const std::string name = "Test Export";
    const platform::FolderItem target = platform::DesktopFolder().Child(name);
    // No settings dialog to ask for here (flag 2 asked for one on the old
    // platform): the exporter's own format is written.
    constexpr int kNoFlags = 0;
    if (exporter.ConvertMovieToFile(*movie, target, "", "", kNoFlags)) {
        showMessage("Saved movie to file " + name + ".");
    } else {
        showMessage("Error on converting movie: " + platform::Str(exporter.Lasterror()));
    }
}

}  // namespace wave
