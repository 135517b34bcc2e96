#pragma once
// Stand-ins for the two controls of the main window whose classes are
// written elsewhere: the song player MoviePlayer1 and the waveform strip
// WaveformCanvas1. Each has the place, the events and the properties that
// the window's design gives it and nothing more: the player holds no movie,
// the strip paints its ground.
// frmMain.h names the classes through the aliases at its top, so the real
// classes replace these by changing those aliases.

#include <QWidget>
#include <memory>

#include "platform/gui/Canvas.h"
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

class WaveformCanvasStandIn : public platform::Canvas {
  public:
    WaveformCanvasStandIn(QWidget* parent, std::string name);
    std::string_view ClassName() const override { return "WaveformCanvas"; }

    platform::Color PenColor = 0x000000;
    platform::Color WaveBackgroundColor = 0x000000;
    platform::Color PointerColor = 0x000000;
    bool Midline = false;
    platform::Color MidlineColor = 0x000000;
    platform::Color BackdropColor = 0x000000;
    bool DrawTicks = false;
    int TextSize = 0;
    std::string TextFont;
    platform::Color textColor = 0x000000;
    bool Scrollable = false;
    bool useWave = false;
    platform::Color MarkerColour = 0x000000;

    platform::ActionHandler HeadMoved;

  protected:
    bool bindEvent(std::string_view event, const platform::EventHandler& handler) override;
    void paintEvent(QPaintEvent* e) override;
};
