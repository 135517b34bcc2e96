// Long tasks behind the progress dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/gui/LongTask.h"
#include "tests/support/QtTestApp.h"

namespace {

TEST(LongTask, RunsOnAWorkerWhileTheGuiLoopGoesOn) {
    testsupport::ensureQtApp();
    auto runner = platform::MakeDialogTaskRunner();
    const auto gui = std::this_thread::get_id();
    std::thread::id worker;
    std::atomic<int> guiTicks{0};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++guiTicks; });
    tick.start(5);
    runner->Run("Working...", true, [&](platform::TaskProgress& progress) {
        worker = std::this_thread::get_id();
        // The task ends only once the GUI thread has handled a few events.
        for (int i = 0; i < 1000 && guiTicks.load() < 3; ++i) {
            progress.SetFraction(i / 1000.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_NE(worker, gui);
    EXPECT_GE(guiTicks.load(), 3) << "the GUI thread kept handling events";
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
