// Long tasks behind the progress dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

#include "platform/gui/LongTask.h"
#include "tests/support/QtTestApp.h"

namespace {

TEST(LongTask, RunsOnAWorkerWhileTheGuiLoopGoesOn) {
    testsupport::ensureQtApp();
    auto runner = platform::MakeDialogTaskRunner();
    const auto gui = std::this_thread::get_id();
    std::thread::id worker;
    int guiTicks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++guiTicks; });
    tick.start(5);
    runner->Run("Working...", true, [&](platform::TaskProgress& progress) {
        worker = std::this_thread::get_id();
        for (int i = 1; i <= 10; ++i) {
            progress.SetFraction(i / 10.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_NE(worker, gui);
    EXPECT_GT(guiTicks, 3) << "the GUI thread kept handling events";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone";

    runner->Run("Quick", false, [&](platform::TaskProgress& progress) {
        worker = std::this_thread::get_id();
        EXPECT_FALSE(progress.Cancelled());
    });
    EXPECT_EQ(worker, gui) << "without a dialog the task runs in place";
}

TEST(LongTask, CancelInTheDialogReachesTheTask) {
    testsupport::ensureQtApp();
    auto runner = platform::MakeDialogTaskRunner();
    // Press Cancel as soon as the dialog shows.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(w)) dialog->cancel();
        }
    });
    press.start(20);
    bool sawCancel = false;
    runner->Run("Working...", true, [&](platform::TaskProgress& progress) {
        for (int i = 0; i < 1000 && !sawCancel; ++i) {
            sawCancel = progress.Cancelled();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_TRUE(sawCancel);
}

}  // namespace
