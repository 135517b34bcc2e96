/*
 * Keeps one waveform loader for each main window in a process-wide map keyed by the window's
 * address. Each loader gets a host that sends its requests to that window's canvas, hidden
 * waveform player, song player, waveform timer and track labels. waveformOf builds and installs
 * the entry on a window's first use and erases it when the window is destroyed; releaseWaveformOf
 * erases it earlier.
 */
#include "playback/MainWindowWaveform.h"

#include <map>
#include <memory>

#include "engine/WaveformHost.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"

namespace {

class MainWindowWaveformHost : public wave::WaveformHost {
  public:
    explicit MainWindowWaveformHost(frmMainWindow& w) : w_(w) {}

    WaveformCanvas& waveformCanvas() override { return *w_.WaveformCanvas1; }
    WaveformPlayer* waveformPlayer() override { return w_.MoviePlayerW; }
    void setWaveformPlayerMovie(const std::shared_ptr<platform::Movie>& movie) override {
        w_.MoviePlayerW->SetMovie(movie);
        w_.MoviePlayerW->m = movie;
    }
    std::shared_ptr<platform::Movie> songMovie() override { return w_.MoviePlayer1->Movie(); }
    void startWaveTimer(int periodMs) override {
        w_.waveTimer->SetPeriod(periodMs);
        w_.waveTimer->SetMode(platform::Timer::kMultiple);
    }
    void stopWaveTimer() override { w_.waveTimer->SetMode(platform::Timer::kOff); }
    void setTrackLabels(const std::string& name, const std::string& info,
                        bool repaintNow) override {
        w_.labTrackName->SetText(name);
        w_.labTrackInfo->SetText(info);
        if (!repaintNow) return;
        w_.labTrackName->repaint();
        w_.labTrackInfo->repaint();
        w_.labPosition->repaint();
    }

  private:
    frmMainWindow& w_;
};

struct WindowWaveform {
    explicit WindowWaveform(frmMainWindow& w)
        : host(w), loader(host, wave::programWaveformMedia()) {}
    MainWindowWaveformHost host;
    wave::WaveformLoader loader;
};

// One loader for each main window alive (the program has one; tests make many).
std::map<const frmMainWindow*, std::unique_ptr<WindowWaveform>>& loaders() {
    static std::map<const frmMainWindow*, std::unique_ptr<WindowWaveform>> all;
    return all;
}

}  // namespace

wave::WaveformLoader& waveformOf(frmMainWindow& window) {
    std::unique_ptr<WindowWaveform>& entry = loaders()[&window];
    if (!entry) {
        entry = std::make_unique<WindowWaveform>(window);
        wave::WaveformLoader::install(&entry->loader);
        // Erasing the entry on destruction means a later window at the same address gets a new
        // loader rather than one bound to the destroyed window.
        QObject::connect(&window, &QObject::destroyed, [w = &window] { loaders().erase(w); });
    }
    return entry->loader;
}

// Erasing a window that has no entry does nothing, so this may run before or after the destroyed
// handler.
void releaseWaveformOf(frmMainWindow& window) { loaders().erase(&window); }
