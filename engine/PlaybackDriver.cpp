/*
 * Runs one play on the GUI thread. Run ends the kind's earlier driver and takes the shared slot.
 * Each tick calls Pass, and End stops the timer, frees the slot and schedules deletion.
 */
#include "engine/PlaybackDriver.h"

#include <algorithm>

namespace engine {

PlaybackDriver::PlaybackDriver(PlaybackDriver*& newest) : newest_(newest) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

PlaybackDriver::~PlaybackDriver() {
    if (newest_ == this) newest_ = nullptr;
}

void PlaybackDriver::Run() {
    if (newest_ && newest_ != this) newest_->End();
    newest_ = this;
    timer_.start(0);
}

void PlaybackDriver::Tick() {
    bool goesOn = false;
    try {
        goesOn = Pass();
    } catch (...) {
        goesOn = false;  // an error ends the driver without a word
    }
    if (!goesOn) {
        End();
        return;
    }
    // A period of 0 or less becomes 1 ms, so after the first tick the timer never fires at 0.
    timer_.setInterval(std::max(1, NextPeriodMs()));
}

void PlaybackDriver::End() {
    timer_.stop();
    if (newest_ == this) newest_ = nullptr;
    deleteLater();
}

}  // namespace engine
