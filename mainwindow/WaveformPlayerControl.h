#pragma once
// The waveform player as a control of the main window (MoviePlayerW): the
// hidden holder of the legacy waveform creation's movie, with the place the
// window's design gives it. It raises no events.

#include <QWidget>

#include "engine/WaveformPlayer.h"
#include "platform/gui/Control.h"

class WaveformPlayerControl : public QWidget, public platform::Control, public WaveformPlayer {
  public:
    WaveformPlayerControl(QWidget* parent, std::string name);
    std::string_view ClassName() const override { return "WaveformPlayer"; }
    QWidget* widget() override { return this; }

  protected:
    bool bindEvent(std::string_view, const platform::EventHandler&) override { return false; }
};
