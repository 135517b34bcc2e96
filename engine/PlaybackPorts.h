#pragma once
// What the playback drivers (loopThread, playThread) reach in the main window
// and the playlist. The main window implements PlaybackWindow and the playlist
// module PlaylistQueries; tests use fakes.

#include <string>

namespace platform {
class MoviePlayer;
}

namespace engine {

class PlaybackWindow {
  public:
    virtual ~PlaybackWindow() = default;
    // frmMain.MoviePlayer1, the song player.
    virtual platform::MoviePlayer& MoviePlayer1() = 0;
    // The text of frmMain.labPosition.
    virtual std::string PositionLabelText() const = 0;
    virtual void SetPositionLabelText(const std::string& text) = 0;
    // frmMain.WaveformCanvas1: pointerPercentage = fraction, then Redraw.
    virtual void ShowPlayhead(double fraction) = 0;
    // frmMain.doPause.
    virtual void doPause() = 0;
    // frmMain.updateVU (levels 0..256).
    virtual void updateVU(int left, int right) = 0;
};

class PlaylistQueries {
  public:
    virtual ~PlaylistQueries() = default;
    // playlist.checkPlaylistPlaying: some row carries the playing mark.
    virtual bool checkPlaylistPlaying() = 0;
    // playlist.getCurrentPlaying: the last row carrying it, -1 when none.
    virtual int getCurrentPlaying() = 0;
    // frmMain.lstPlaylist.ListCount.
    virtual int ListCount() = 0;
};

}  // namespace engine
