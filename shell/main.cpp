// Practello: a music-practice player.

#include <QApplication>

#include "mainwindow/frmMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    frmMain();
    return app.exec();
}
