#include "mainwindow/MoviePlayerControl.h"

MoviePlayerControl::MoviePlayerControl(QWidget* parent, std::string name)
    : QWidget(parent), Control(std::move(name), platform::kNoIndex) {
    // The player delivers its Stop event on the GUI thread.
    QObject::connect(&player_, &platform::MoviePlayer::Stopped, this, [this] {
        if (stop_) stop_();
    });
}

bool MoviePlayerControl::bindEvent(std::string_view event, const platform::EventHandler& h) {
    return event == "Stop" && platform::AssignHandler(stop_, h);
}
