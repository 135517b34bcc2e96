// The main window's part in the waveform: the cache lookup, stopping a
// build, its time-out and the test export. The work itself is the waveform
// loading's (engine/).

#include <memory>

#include "engine/TestExport.h"
#include "engine/WaveformCache.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/LongTask.h"
#include "playback/MainWindowWaveform.h"

// The cache lookup on the window's strip (the loading flow's own runs in the
// waveform loader once the song's key is known); the loader is put in place
// first, for the Trainer::loadWaveForm that follows a lookup.
void frmMainWindow::checkHash(const std::string& hash) {
    waveformOf(*this);
    wave::checkHash(hash, WaveformCanvas1->width(), WaveformCanvas1->height());
}

void frmMainWindow::stopWaveThread() { waveformOf(*this).stopWaveThread(); }

void frmMainWindow::waveTimer_Action() { waveformOf(*this).waveTimeout(); }

void frmMainWindow::exportAudio() {
    static std::unique_ptr<platform::LongTaskRunner> runner = platform::MakeDialogTaskRunner();
    wave::exportAudio(MoviePlayer1->Movie(), *runner,
                      [](const std::string& text) { platform::MsgBox(text); });
}

void frmMainWindow::BevelButton1_Action() { exportAudio(); }
