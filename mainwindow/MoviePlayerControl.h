#pragma once
// The song player as a control of the main window (MoviePlayer1): a hidden
// control that owns the sound engine's player and raises its Stop event. The
// waveform strip seeks through it.
// GUI thread only.

#include <QWidget>
#include <memory>

#include "engine/SongPlayerPosition.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/gui/Control.h"

class MoviePlayerControl : public QWidget,
                           public platform::Control,
                           public wave::SongPlayerPosition {
  public:
    MoviePlayerControl(QWidget* parent, std::string name);
    std::string_view ClassName() const override { return "MoviePlayer"; }
    QWidget* widget() override { return this; }

    platform::MoviePlayer& player() { return player_; }
    // The loaded song; nothing while none is loaded.
    const std::shared_ptr<platform::Movie>& Movie() const { return player_.Movie(); }

    // What the waveform strip needs of the player.
    bool HasMovie() const override { return player_.Movie() != nullptr; }
    double Duration() const override { return player_.Duration(); }
    double Position() const override { return player_.Position(); }
    void SetPosition(double seconds) override { player_.SetPosition(seconds); }

  protected:
    bool bindEvent(std::string_view event, const platform::EventHandler& handler) override;

  private:
    platform::MoviePlayer player_;
    platform::ActionHandler stop_;
};
