// Long tasks behind the progress dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>

#include "platform/gui/LongTask.h"
#include "tests/support/QtTestApp.h"

namespace {

// The progress dialog showing, if any (it waits a moment before it shows).
QProgressDialog* shownProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(LongTask, RunsOnAWorkerBehindItsDialogWhileTheGuiLoopGoesOn) {
    testsupport::ensureQtApp();
    auto runner = platform::MakeDialogTaskRunner();
    const auto gui = std::this_thread::get_id();
    std::thread::id worker;
    // The GUI thread, still handling events, watches for the dialog.
    std::atomic<bool> dialogShown{false};
    std::string shownLabel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = shownProgressDialog(); dialog && !dialogShown.load()) {
            shownLabel = dialog->labelText().toStdString();
            dialogShown.store(true);
        }
    });
    watch.start(5);
    runner->Run("Working...", true, [&](platform::TaskProgress& progress) {
        worker = std::this_thread::get_id();
        // The task ends once the dialog has shown (generous limit: 30 s).
        for (int i = 0; i < 6000 && !dialogShown.load(); ++i) {
            progress.SetFraction(i / 6000.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    watch.stop();
    EXPECT_NE(worker, gui);
    ASSERT_TRUE(dialogShown.load()) << "the dialog showed while the task ran";
    EXPECT_EQ(shownLabel, "Working...");
    EXPECT_EQ(shownProgressDialog(), nullptr) << "the dialog is gone";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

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
