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
    // What the export's worker holds: it may outlive this call (the
    // program's end does not wait for it).
    struct Export {
        platform::QTMovieExporterMBS exporter;
        std::shared_ptr<platform::Movie> movie;
        platform::FolderItem target;
        bool saved = false;
    };
    auto job = std::make_shared<Export>();
    job->exporter.Progress = true;
    job->movie = movie;
    job->target = platform::DesktopFolder().Child(name);
    const bool ended =
        runner.Run("Exporting...", job->exporter.Progress, [job](platform::TaskProgress& progress) {
            job->exporter.onProgress = [&progress](double done) { progress.SetFraction(done); };
            job->exporter.stillWanted = [&progress] { return !progress.Cancelled(); };
            // The old platform's flag 2 asked for a settings dialog first; the
            // exporter here has one format and no dialog.
            job->saved = job->exporter.ConvertMovieToFile(*job->movie, job->target, "AIFF", "", 0);
        });
    if (!ended) return;  // the program ends; the export stops by itself
    const platform::QTMovieExporterMBS& exporter = job->exporter;
    if (job->saved) {
        showMessage("Saved movie to file " + name + ".");
    } else if (exporter.Lasterror == platform::QTMovieExporterMBS::kCancelled) {
        // The user stopped it: nothing was written and there is nothing to say.
    } else {
        showMessage("Error on converting movie: " + platform::Str(exporter.Lasterror));
    }
}

}  // namespace wave
