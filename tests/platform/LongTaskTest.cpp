// Long tasks behind the progress dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/LongTask.h"
#include "tests/support/QtEventLoop.h"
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

// The program's end while a task runs behind its dialog does not wait for
// it: the task is told to stop and left to end by itself, Run returns false
// at once, and the end comes on the loop's turn after Run has returned, not
// inside it. Without a task the end is not taken.
TEST(LongTask, AnEndAskedForWhileATaskRunsLeavesTheTaskAndComesOnceRunHasReturned) {
    testsupport::ensureQtApp();
    auto runner = platform::MakeDialogTaskRunner();
    QObject context;
    int ends = 0;
    const auto end = [&] { ++ends; };
    EXPECT_FALSE(platform::EndAfterLongTasks(&context, end));

    // What the task holds: it outlives Run.
    struct Held {
        std::atomic<bool> started{false};
        std::atomic<bool> released{false};
        std::atomic<bool> sawCancel{false};
        std::atomic<bool> ended{false};
    };
    auto held = std::make_shared<Held>();
    QTimer ask;
    bool taken = false;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        if (!held->started.load() || taken) return;
        taken = platform::EndAfterLongTasks(&context, end);
    });
    ask.start(5);
    const bool ended = runner->Run("Working...", true, [held](platform::TaskProgress& progress) {
        held->started.store(true);
        // Until the test lets it go (a generous limit: 30 s).
        for (int i = 0; i < 30000 && !held->released.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held->sawCancel.store(progress.Cancelled());
        held->ended.store(true);
    });
    ask.stop();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(held->ended.load()) << "Run waited for the task";
    EXPECT_EQ(ends, 0) << "the end came inside Run";
    EXPECT_EQ(shownProgressDialog(), nullptr) << "the dialog is gone";
    EXPECT_TRUE(
        testsupport::ProcessEventsUntil([&] { return ends == 1; }, std::chrono::seconds(30)));

    held->released.store(true);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return held->ended.load(); },
                                                std::chrono::seconds(30)));
    EXPECT_TRUE(held->sawCancel.load());
    EXPECT_EQ(ends, 1);
}

}  // namespace
