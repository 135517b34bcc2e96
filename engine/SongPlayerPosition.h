#pragma once
// What the waveform strip needs of the song player (frmMain.MoviePlayer1):
// whether it holds a song, and the song's length and play position.

namespace wave {

class SongPlayerPosition {
  public:
    virtual ~SongPlayerPosition() = default;
    virtual bool HasMovie() const = 0;
    virtual double Duration() const = 0;  // seconds
    virtual double Position() const = 0;  // seconds
    virtual void SetPosition(double seconds) = 0;
};

}  // namespace wave
