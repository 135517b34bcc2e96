#include "platform/gui/LongTask.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/ClosesThroughModal.h"
#include "platform/gui/Menu.h"
#include "platform/gui/WorkerWait.h"

namespace platform {

namespace {

// How often the dialog shows the task's progress and passes on its Cancel.
constexpr int kDialogPollMs = 50;
// The dialog shows only for a task that takes longer than this.
constexpr int kDialogDelayMs = 500;
constexpr int kPermille = 1000;
// The thread a task behind its dialog runs on.
constexpr const char* kTaskThreadName = "long task";

class SharedProgress : public TaskProgress {
  public:
    void SetFraction(double done) override {
        permille_.store(static_cast<int>((done > 0 ? std::min(done, 1.0) : 0.0) * kPermille));
    }
    bool Cancelled() const override { return cancelled_.load(); }
    int permille() const { return permille_.load(); }
    void cancel() { cancelled_.store(true); }

  private:
    std::atomic<int> permille_{0};
    std::atomic<bool> cancelled_{false};
};

class InlineProgress : public TaskProgress {
  public:
    void SetFraction(double) override {}
    bool Cancelled() const override { return false; }
};

// A task behind its dialog, shared by Run and the worker, which may outlive
// Run (a task left as the program ends).
struct TaskBehindDialog {
    SharedProgress progress;
    QEventLoop* loop = nullptr;  // the loop Run waits in, while it does; GUI thread
};

// The tasks the GUI thread waits for now, the innermost last; GUI thread.
std::vector<std::shared_ptr<TaskBehindDialog>>& tasksWaitedFor() {
    static std::vector<std::shared_ptr<TaskBehindDialog>> tasks;
    return tasks;
}

// The ends asked for while tasks ran; GUI thread.
struct PendingEnd {
    QPointer<QObject> context;
    std::function<void()> end;
};
std::vector<PendingEnd>& pendingEnds() {
    static std::vector<PendingEnd> ends;
    return ends;
}

// Once no task is waited for: the ends asked for meanwhile, on the loop's
// next turn, when the code that waited has returned.
void passOnPendingEnds() {
    std::vector<PendingEnd> ends = std::exchange(pendingEnds(), {});
    for (PendingEnd& pending : ends) {
        if (pending.context) QTimer::singleShot(0, pending.context, std::move(pending.end));
    }
}

class DialogTaskRunner : public LongTaskRunner {
  public:
    bool Run(const std::string& label, bool showProgress,
             std::function<void(TaskProgress&)> task) override {
        if (!showProgress) {
            InlineProgress progress;
            task(progress);
            return true;
        }
        auto running = std::make_shared<TaskBehindDialog>();
        QProgressDialog dialog(QString::fromStdString(label), "Cancel", 0, kPermille);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(kDialogDelayMs);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        // The Quit key answers here as in the program's windows, and their
        // close buttons still reach them while the dialog blocks them.
        if (Application* app = Application::Current(); app && app->MenuBar)
            app->MenuBar->ShareQuitShortcut(&dialog);
        const ClosesThroughModal closes;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog.wasCanceled()) running->progress.cancel();
            dialog.setValue(running->progress.permille());
        });
        poll.start(kDialogPollMs);
        running->loop = &loop;
        tasksWaitedFor().push_back(running);
        // Not waited for once the program is to end: the task stops at its
        // next check, or when the step it is in (a call inside FFmpeg)
        // returns.
        const bool ended = WaitInLoop(
            loop, kTaskThreadName, [running, task = std::move(task)] { task(running->progress); });
        running->loop = nullptr;
        std::erase(tasksWaitedFor(), running);
        if (!ended) running->progress.cancel();
        if (tasksWaitedFor().empty()) passOnPendingEnds();
        return ended;
    }
};

}  // namespace

std::unique_ptr<LongTaskRunner> MakeDialogTaskRunner() {
    return std::make_unique<DialogTaskRunner>();
}

bool EndAfterLongTasks(QObject* context, std::function<void()> end) {
    if (tasksWaitedFor().empty()) return false;
    for (const std::shared_ptr<TaskBehindDialog>& task : tasksWaitedFor()) {
        task->progress.cancel();
        // Run clears it only on this thread.
        if (task->loop) task->loop->quit();
    }
    pendingEnds().push_back({context, std::move(end)});
    return true;
}

}  // namespace platform
