#include "engine/TestExport.h"

#include "platform/gui/LongTask.h"
#include "platform/media/MovieExporter.h"
#include "platform/text/Text.h"

namespace wave {

void exportAudio(const std::shared_ptr<platform::Movie>& movie, platform::LongTaskRunner& runner,
                 const std::function<void(const std::string&)>& showMessage) {
    if (!movie) {
        showMessage("That file seems to not be a movie.");
        return;
    }
    const std::string name = "Test Export";
    const platform::FolderItem target = platform::DesktopFolder().Child(name);
    platform::QTMovieExporterMBS exporter;
    exporter.Progress = true;
    bool saved = false;
    runner.Run("Exporting...", exporter.Progress, [&](platform::TaskProgress& progress) {
        exporter.onProgress = [&](double done) { progress.SetFraction(done); };
        exporter.stillWanted = [&] { return !progress.Cancelled(); };
        // The old platform's flag 2 asked for a settings dialog first; the
        // exporter here has one format and no dialog.
        saved = exporter.ConvertMovieToFile(*movie, target, "AIFF", "", 0);
    });
    if (saved) {
        showMessage("Saved movie to file " + name + ".");
    } else if (exporter.Lasterror == platform::QTMovieExporterMBS::kCancelled) {
        // The user stopped it: nothing was written and there is nothing to say.
    } else {
        showMessage("Error on converting movie: " + platform::Str(exporter.Lasterror));
    }
}

}  // namespace wave
