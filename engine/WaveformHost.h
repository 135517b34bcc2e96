#pragma once
// What the waveform loading needs of the main window: its waveform strip, its
// hidden waveform player, the song player's movie, the waveform time-out timer
// and the two track labels. The main window implements it; tests fake it.

#include <memory>
#include <string>

class WaveformCanvas;
class WaveformPlayer;

namespace platform {
class Movie;
}

namespace wave {

class WaveformHost {
  public:
    virtual ~WaveformHost() = default;

    virtual WaveformCanvas& waveformCanvas() = 0;  // WaveformCanvas1
    virtual WaveformPlayer* waveformPlayer() = 0;  // MoviePlayerW
    // MoviePlayerW's Movie and its m become movie (the legacy creation's).
    virtual void setWaveformPlayerMovie(const std::shared_ptr<platform::Movie>& movie) = 0;
    // The song just opened in MoviePlayer1; nothing when none.
    virtual std::shared_ptr<platform::Movie> songMovie() = 0;

    // waveTimer: period in ms and repeating mode (2); off (mode 0).
    virtual void startWaveTimer(int periodMs) = 0;
    virtual void stopWaveTimer() = 0;

    // labTrackName and labTrackInfo (plain text); repaintNow repaints them and
    // labPosition at once.
    virtual void setTrackLabels(const std::string& name, const std::string& info,
                                bool repaintNow) = 0;
};

}  // namespace wave
