#pragma once
// Puts a newly loaded song's waveform into the waveform strip: its hash key
// worked out in the background, then the picture in memory or in the cache,
// a flat line while waveforms are off, a background build (the default) or
// the legacy creation. Also the waveform time-out and the cancelling of a
// build. The main window's checkHash, stopWaveThread and waveTimer_Action
// hand over to WaveformCache and to this class. GUI thread.

#include <cstdint>
#include <utility>

#include "engine/WaveformBuildThread.h"
#include "engine/WaveformMedia.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/Picture.h"

namespace wave {

class WaveformHost;

// Decoders one build uses at once: one a core, up to eight.
int defaultWaveDecoders();

class WaveformLoader {
  public:
    WaveformLoader(WaveformHost& host, WaveformMedia media);
    ~WaveformLoader();
    WaveformLoader(const WaveformLoader&) = delete;
    WaveformLoader& operator=(const WaveformLoader&) = delete;

    // Trainer.loadWaveForm: true when a waveform (or its placeholder) was
    // shown, false when nothing applied (no file, or waveforms neither on nor
    // off). Every path cancels a build still running; only a path that starts
    // a new build leaves the time-out timer running.
    bool loadWaveForm(const platform::FolderItem& file);

    // The loading flow's step: the song's hash key (Trainer::fileHash), the
    // cache lookup (checkHash) with it and then loadWaveForm, with the same
    // result. The key of the file hashed last, unchanged since, is taken at
    // once; any other file is read whole on a worker meanwhile, the strip
    // showing "Generating waveform..." and the labels the song, and the rest
    // follows on the GUI thread when the key comes, unless a newer load, the
    // unload (stopWaveThread) or the loader's end came first. False (at once)
    // when no waveform applies.
    bool loadSongWaveForm(const platform::FolderItem& file);

    // frmMain.stopWaveThread: the time-out timer off and the running build
    // cancelled; its result is never installed. The unload calls it too.
    void stopWaveThread();

    // frmMain.waveTimer_Action: cancels the build and shows "Timeout".
    void waveTimeout();

    // How the next builds reach their songs (tests hand in their own).
    void setMedia(WaveformMedia media) { media_ = std::move(media); }
    // Decoders one build may use at once (several cores by default).
    void setDecoders(int decoders) { decoders_ = decoders; }
    // Builds whose result has not come back to the GUI thread yet.
    int buildsRunning() const { return builds_.running(); }
    // Builds whose worker has not finished yet.
    int buildsComputing() const { return builds_.computing(); }

    // The loader that Trainer::loadWaveForm uses (the main window's); nullptr
    // to take it away.
    static void install(WaveformLoader* loader);

  private:
    void showPicture(const platform::PicturePtr& picture);
    void writeTrackLabels(bool repaintNow);
    void showGenerating();
    void takeKey(const std::string& digest);
    void startBuild(const platform::FolderItem& file);
    void finishBuild(const WaveBuildRequest& request, WaveBuildResult result);
    void loadLegacy(const platform::FolderItem& file);

    WaveformHost& host_;
    WaveformMedia media_;
    int decoders_;
    WaveformBuildThreads builds_;
};

}  // namespace wave

namespace Trainer {

// Trainer.loadWaveForm through the installed loader; false when none is.
bool loadWaveForm(const platform::FolderItem& file);

}  // namespace Trainer
