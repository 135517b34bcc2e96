/*
 * Adapters that let the engine's playback and playlist code reach the main window through
 * engine::PlaybackWindow and engine::PlaylistQueries. Each adapter holds a reference to the
 * window, so the window must outlive it.
 */
#pragma once
// The main window as the playback drivers see it, and the playlist's
// answers to their questions.

#include "engine/PlaybackPorts.h"

class frmMainWindow;

class MainWindowPlaybackPorts : public engine::PlaybackWindow {
  public:
    explicit MainWindowPlaybackPorts(frmMainWindow& window) : w_(window) {}
    platform::MoviePlayer& MoviePlayer1() override;
    std::string PositionLabelText() const override;
    void SetPositionLabelText(const std::string& text) override;
    void ShowPlayhead(double fraction) override;
    void doPause() override;
    void updateVU(int left, int right) override;

  private:
    frmMainWindow& w_;
};

// Answers the engine's playlist questions for the window it was made with.
class PlaylistDriverQueries : public engine::PlaylistQueries {
  public:
    explicit PlaylistDriverQueries(frmMainWindow& window) : w_(window) {}
    bool checkPlaylistPlaying() override;
    int getCurrentPlaying() override;
    int ListCount() override;

  private:
    frmMainWindow& w_;
};
