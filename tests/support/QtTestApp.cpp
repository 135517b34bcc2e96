#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

#include "platform/gui/GuiApplication.h"

namespace testsupport {

void RunEndedLoopsAgain() {
    // A loop that ends at once, without running, tells of it.
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    if (probe.exec() != -1) return;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

namespace {

// Each test leaves the loops running for the next.
class EndedLoopsRunAgain : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { RunEndedLoopsAgain(); }
};

}  // namespace

void ensureQtApp() {
    if (QApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "practello-tests";
    static char* argv[] = {name, nullptr};
    // The program's own application class, so errors in handlers reach its report.
    static QApplication* app = new platform::GuiApplication(argc, argv);
    (void)app;
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndedLoopsRunAgain);
}

}  // namespace testsupport
