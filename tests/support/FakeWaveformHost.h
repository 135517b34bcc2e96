#pragma once
// The main window as the waveform loading sees it: a real waveform strip, a
// recorded time-out timer and track labels.

#include <memory>
#include <string>

#include "engine/WaveformCanvas.h"
#include "engine/WaveformHost.h"
#include "engine/WaveformPlayer.h"
#include "platform/gui/LongTask.h"
#include "tests/support/FakeSongPlayer.h"

namespace testsupport {

// Runs long tasks on the calling thread; can play a user who cancels.
class InlineTaskRunner : public platform::LongTaskRunner {
  public:
    bool cancel = false;
    int runs = 0;
    bool lastShowedProgress = false;
    bool Run(const std::string&, bool showProgress,
             std::function<void(platform::TaskProgress&)> task) override;
};

// The strip as the main window designs WaveformCanvas1: place and the values
// its properties get after the constructor (the main window's own tests check
// that its design holds these).
void DesignAsWaveformCanvas1(WaveformCanvas& strip);

class FakeWaveformHost : public wave::WaveformHost {
  public:
    FakeWaveformHost();

    WaveformCanvas& waveformCanvas() override { return strip; }
    WaveformPlayer* waveformPlayer() override { return &playerW; }
    void setWaveformPlayerMovie(const std::shared_ptr<platform::Movie>& m) override {
        playerW.SetMovie(m);
        playerW.m = m;
        ++legacyMovieSets;
    }
    std::shared_ptr<platform::Movie> songMovie() override { return song; }
    void startWaveTimer(int periodMs) override {
        timerRunning = true;
        timerPeriod = periodMs;
    }
    void stopWaveTimer() override { timerRunning = false; }
    void setTrackLabels(const std::string& n, const std::string& i, bool now) override {
        name = n;
        info = i;
        repaintedNow = now;
    }

    WaveformCanvas strip;
    FakeSongPlayer player;
    InlineTaskRunner tasks;
    WaveformPlayer playerW;  // MoviePlayerW
    std::shared_ptr<platform::Movie> song;
    int legacyMovieSets = 0;
    bool timerRunning = false;
    int timerPeriod = 0;
    std::string name = "unset";
    std::string info = "unset";
    bool repaintedNow = false;
};

}  // namespace testsupport
