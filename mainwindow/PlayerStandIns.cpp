#include "mainwindow/PlayerStandIns.h"

#include <QPainter>

MoviePlayerStandIn::MoviePlayerStandIn(QWidget* parent, std::string name)
    : QWidget(parent), Control(std::move(name), platform::kNoIndex) {}

bool MoviePlayerStandIn::bindEvent(std::string_view event, const platform::EventHandler& h) {
    return event == "Stop" && platform::AssignHandler(Stop, h);
}

WaveformCanvasStandIn::WaveformCanvasStandIn(QWidget* parent, std::string name)
    : Canvas(parent, std::move(name)) {}

bool WaveformCanvasStandIn::bindEvent(std::string_view event, const platform::EventHandler& h) {
    return event == "HeadMoved" && platform::AssignHandler(HeadMoved, h);
}

void WaveformCanvasStandIn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(WaveBackgroundColor));
    p.setPen(platform::ToQColor(PenColor));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
