#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <cstdlib>

#include "platform/gui/GuiApplication.h"

namespace testsupport {

void ensureQtApp() {
    if (QApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "practello-tests";
    static char* argv[] = {name, nullptr};
    // The program's own application class, so errors in handlers reach its report.
    static QApplication* app = new platform::GuiApplication(argc, argv);
    (void)app;
}

}  // namespace testsupport
