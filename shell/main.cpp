// Practello: a music-practice player.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Practello");
    window.setFixedSize(1000, 352);
    window.show();
    return app.exec();
}
