/*
 * Puts a song's waveform into the strip on the GUI thread, choosing among a picture in memory, a
 * flat placeholder, a background build or the legacy creation. loadSongWaveForm first gets the
 * song's hash key, either remembered or read on a worker, and then calls loadWaveForm.
 * Trainer::runningThread holds the generation of the one build or digest read whose result is
 * still wanted. Each result is installed only while runningThread still equals its generation, so
 * storing 0 or a newer generation drops any older result. startBuild hands a request to builds_,
 * and finishBuild receives the result for installation.
 */
#include "engine/WaveformLoader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformCanvas.h"
#include "engine/WaveformHost.h"
#include "engine/WaveformTrackScan.h"
#include "engine/modReusableMethods.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"

namespace wave {

namespace {

// The loader that Trainer::loadWaveForm forwards to; the destructor clears it only when it still
// points here, so a later install is not undone.
WaveformLoader* installed = nullptr;

// A new build number, never 0 (0 lets no build finish). GUI thread only.
std::int32_t nextGeneration() {
    static std::int32_t last = 0;
    // Wraps from INT32_MAX to 1, never giving 0 or a negative number, because 0 in runningThread
    // means no build is wanted.
    last = last == INT32_MAX ? 1 : last + 1;
    return last;
}

// Whether loadWaveForm has anything to show for file.
bool waveformApplies(const platform::FolderItem& file) {
    // Only the settings 0 (off) and 1 (on) have something to show.
    return !file.isNil() && (Trainer::intUseWave == 0 || Trainer::intUseWave == 1);
}

}  // namespace

int defaultWaveDecoders() {
    // hardware_concurrency may report 0 when unknown, which the clamp turns into 1; 12 cores give
    // 8.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

WaveformLoader::WaveformLoader(WaveformHost& host, WaveformMedia media)
    : host_(host), media_(std::move(media)), decoders_(defaultWaveDecoders()) {}

WaveformLoader::~WaveformLoader() {
    if (installed == this) installed = nullptr;
}

void WaveformLoader::install(WaveformLoader* loader) { installed = loader; }

bool WaveformLoader::loadWaveForm(const platform::FolderItem& file) {
    WaveformCanvas& strip = host_.waveformCanvas();
    strip.MarginLeft = strip.MarginBottom = strip.MarginRight = strip.MarginTop = 0;
    // Zeroing the generation first makes any build or digest read still running drop its result.
    Trainer::runningThread.store(0);
    const bool present = !file.isNil();

    if (Trainer::boolUseCachePic) {  // the song's picture is in memory
        host_.stopWaveTimer();
        showPicture(Trainer::picWaveForm);
    } else if (present && Trainer::intUseWave == 0) {  // waveforms off
        host_.stopWaveTimer();
        installIncompletePicture(makePlaceholder(Placeholder::Flat));
        // With this set, a repeated loadWaveForm takes the in-memory branch above.
        Trainer::boolUseCachePic = true;
        showPicture(Trainer::picWaveForm);
    } else if (present && Trainer::intUseWave == 1 && Trainer::boolNewWave) {
        // Returns before the label write below, because startBuild writes the labels itself with
        // an immediate repaint and leaves the time-out timer running.
        startBuild(file);
        return true;
    } else if (present && Trainer::intUseWave == 1) {
        host_.stopWaveTimer();
        loadLegacy(file);
    } else {
        host_.stopWaveTimer();
        return false;
    }
    // Only the paths that finish at once reach this, so no immediate repaint is needed.
    writeTrackLabels(false);
    return true;
}

bool WaveformLoader::loadSongWaveForm(const platform::FolderItem& file) {
    if (!waveformApplies(file)) {
        // An empty key, so nothing is cached under the previous song's key.
        Trainer::fileHash.clear();
        return loadWaveForm(file);
    }
    if (const std::optional<std::string> remembered =
            modReusableMethods::rememberedMD5FileHash(file)) {
        // A remembered key continues at once, with no worker.
        takeKey(*remembered);
        return loadWaveForm(file);
    }
    // Nothing is saved under the previous song's key while this one's is read.
    Trainer::fileHash.clear();
    host_.stopWaveTimer();
    showGenerating();
    writeTrackLabels(true);
    const std::int32_t generation = nextGeneration();
    // Stored before the worker starts, so that stopWaveThread or a newer load can supersede it.
    Trainer::runningThread.store(generation);
    using ReadDigest = decltype(media_.readDigest);
    // Falls back to readMD5FileHash when the media supplies no reader.
    ReadDigest read =
        media_.readDigest ? media_.readDigest : ReadDigest(modReusableMethods::readMD5FileHash);
    // The worker returns a closure, and that closure finishes the load on the GUI thread.
    builds_.run(generation, [this, file, generation,
                             read = std::move(read)](const std::function<bool()>& stillWanted) {
        std::optional<modReusableMethods::FileDigest> digest = read(file, stillWanted);
        return std::function<void()>([this, file, generation, digest = std::move(digest)] {
            // A newer load or the unload has taken over.
            if (!digest || Trainer::runningThread.load() != generation) return;
            // Remembered so that the next load of the same unchanged file skips the read.
            modReusableMethods::rememberMD5FileHash(*digest);
            takeKey(digest->digest);
            loadWaveForm(file);
        });
    });
    return true;
}

void WaveformLoader::takeKey(const std::string& digest) {
    // The key is the digest's first kHashKeyLength characters; checkHash looks up the cache with
    // it for the strip's current size.
    Trainer::fileHash = digest.substr(0, kHashKeyLength);
    const WaveformCanvas& strip = host_.waveformCanvas();
    checkHash(Trainer::fileHash, strip.width(), strip.height());
}

void WaveformLoader::showGenerating() {
    WaveformCanvas& strip = host_.waveformCanvas();
    strip.MarginLeft = strip.MarginBottom = strip.MarginRight = strip.MarginTop = 0;
    strip.myPlayer = host_.waveformPlayer();
    strip.useWave = true;
    Trainer::boolUseCachePic = true;
    installIncompletePicture(makePlaceholder(Placeholder::Generating));
    strip.Scrollable = false;
    strip.DrawWave();
}

void WaveformLoader::showPicture(const platform::PicturePtr& picture) {
    WaveformCanvas& strip = host_.waveformCanvas();
    strip.myPlayer = host_.waveformPlayer();
    strip.mPicture = picture;
    strip.useWave = true;
    strip.Scrollable = false;
    strip.DrawWave();
}

void WaveformLoader::writeTrackLabels(bool repaintNow) {
    WaveformCanvas& strip = host_.waveformCanvas();
    // The rate and the sample size shown are the loaded song's own, whichever
    // way its waveform came (the strip's BitSize is only what the legacy
    // creation asks for).
    std::int32_t sampleSize = strip.BitSize;
    // Without a song movie, the rate shown stays the strip's earlier one and the size is its
    // BitSize.
    if (auto movie = host_.songMovie()) {
        const SongTracks tracks = scanTracks(*movie);
        strip.SoundSampleRate = static_cast<std::int32_t>(tracks.rate);
        sampleSize = tracks.sampleSize;
    }
    const std::string info = "Sample Rate: " + platform::Str(strip.SoundSampleRate) + " Hz" +
                             std::string(platform::kLineEnd) +
                             "Sample Size: " + platform::Str(sampleSize) + "-bit";
    host_.setTrackLabels("Filename: " + Trainer::strLoadedFilename, info, repaintNow);
}

void WaveformLoader::startBuild(const platform::FolderItem& file) {
    showGenerating();
    writeTrackLabels(true);
    // If the timer fires before the result arrives, waveTimeout cancels the build.
    host_.startWaveTimer(Trainer::intWaveTimeout);

    WaveBuildRequest request;
    request.file = file;
    request.key = Trainer::fileHash;
    request.generation = nextGeneration();
    request.allowExport = Trainer::allowExport;
    // The export fallback's temporary file goes into the cache folder.
    request.scratchFolder = cacheFolder();
    request.decoders = decoders_;
    request.song = host_.songMovie();
    // Stays false unless a Complete result is installed.
    Trainer::waveSuccess = false;
    Trainer::runningThread.store(request.generation);
    builds_.start(std::move(request), media_,
                  [this](const WaveBuildRequest& r, WaveBuildResult result) {
                      finishBuild(r, std::move(result));
                  });
}

void WaveformLoader::finishBuild(const WaveBuildRequest& request, WaveBuildResult result) {
    // A newer load, the unload or the time-out has taken over: nothing to do.
    if (result.outcome == WaveOutcome::Cancelled ||
        Trainer::runningThread.load() != request.generation) {
        return;
    }
    const bool complete = result.outcome == WaveOutcome::Complete;
    Trainer::waveSuccess = complete;
    Trainer::boolUseCachePic = true;
    // Partial, Video and Failure pictures are shown too; only a Complete one is saved to the
    // cache, under the key captured when the build started.
    installIncompletePicture(result.picture);
    WaveformCanvas& strip = host_.waveformCanvas();
    strip.Scrollable = false;
    strip.DrawWave();
    if (complete) strip.saveCachePicture(result.picture, request.key);
    // The timer is stopped only once a current result is installed.
    host_.stopWaveTimer();
}

void WaveformLoader::loadLegacy(const platform::FolderItem& file) {
    WaveformCanvas& strip = host_.waveformCanvas();
    // Without an open function the movie is null, so GetWave fails and the failure placeholder is
    // shown.
    Trainer::tmpM = media_.open ? media_.open(file) : nullptr;
    host_.setWaveformPlayerMovie(Trainer::tmpM);
    // Track 1 from second 0; a length below 1 means the whole song, with the progress dialog
    // shown.
    const bool exported = strip.GetWave(1, 0, -1, Trainer::tmpM, true);
    strip.myPlayer = host_.waveformPlayer();
    if (exported) {
        strip.MarginLeft = strip.MarginBottom = strip.MarginRight = strip.MarginTop = 0;
        strip.Scrollable = false;
        strip.DrawWave();  // draws the sound and hands the picture to the cache
        return;
    }
    // The failure placeholder is kept in memory, so a reload shows it without trying again.
    installIncompletePicture(makePlaceholder(Placeholder::Failure));
    Trainer::boolUseCachePic = true;
    showPicture(Trainer::picWaveForm);
}

void WaveformLoader::stopWaveThread() {
    host_.stopWaveTimer();
    // A build that finishes after this finds the generation changed and installs nothing.
    Trainer::runningThread.store(0);
}

void WaveformLoader::waveTimeout() {
    host_.stopWaveTimer();
    stopWaveThread();
    installIncompletePicture(makePlaceholder(Placeholder::Timeout));
    // A repeated loadWaveForm then shows the time-out picture from memory.
    Trainer::boolUseCachePic = true;
    WaveformCanvas& strip = host_.waveformCanvas();
    strip.Scrollable = false;
    strip.DrawWave();
}

}  // namespace wave

namespace Trainer {

bool loadWaveForm(const platform::FolderItem& file) {
    // Without an installed loader nothing applies, and the result is false.
    return wave::installed ? wave::installed->loadWaveForm(file) : false;
}

}  // namespace Trainer
