#pragma once
// A stand-in for the control of the main window whose class is written
// elsewhere: the song player MoviePlayer1. It has the place, the events and
// the properties that the window's design gives it and nothing more: the
// player holds no movie.
// frmMain.h names the class through the alias at its top, so the real class
// replaces this by changing that alias.

#include <QWidget>
#include <memory>

#include "platform/gui/Control.h"

namespace platform {
class Movie;
}

class MoviePlayerStandIn : public QWidget, public platform::Control {
  public:
    MoviePlayerStandIn(QWidget* parent, std::string name);
    std::string_view ClassName() const override { return "MoviePlayer"; }
    QWidget* widget() override { return this; }

    // The loaded song; nothing while none is loaded.
    const std::shared_ptr<platform::Movie>& Movie() const { return movie_; }

    platform::ActionHandler Stop;

  protected:
    bool bindEvent(std::string_view event, const platform::EventHandler& handler) override;

  private:
    std::shared_ptr<platform::Movie> movie_;
};

