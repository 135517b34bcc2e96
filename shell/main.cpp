// Practello: a music-practice player.

#include "mainwindow/frmMain.h"
#include "platform/gui/GuiApplication.h"

int main(int argc, char** argv) {
    platform::GuiApplication app(argc, argv);
    frmMain();
    return app.exec();
}
