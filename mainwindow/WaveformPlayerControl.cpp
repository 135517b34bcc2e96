/*
 * Constructs the waveform player as a Qt widget and an unindexed control.
 */
#include "mainwindow/WaveformPlayerControl.h"

WaveformPlayerControl::WaveformPlayerControl(QWidget* parent, std::string name)
    : QWidget(parent), Control(std::move(name), platform::kNoIndex) {}
