#include "mainwindow/PlayerStandIns.h"


MoviePlayerStandIn::MoviePlayerStandIn(QWidget* parent, std::string name)
    : QWidget(parent), Control(std::move(name), platform::kNoIndex) {}

bool MoviePlayerStandIn::bindEvent(std::string_view event, const platform::EventHandler& h) {
    return event == "Stop" && platform::AssignHandler(Stop, h);
}
