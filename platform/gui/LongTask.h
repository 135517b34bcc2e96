#pragma once
// Runs a long task on a worker thread while the GUI thread waits for it with
// its event loop running, optionally behind a modal progress dialog with a
// Cancel button.

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a running task sees of its progress display; usable from any thread.
class TaskProgress {
  public:
    virtual ~TaskProgress() = default;
    virtual void SetFraction(double done) = 0;  // 0 .. 1
    virtual bool Cancelled() const = 0;         // the user asked to stop
};

class LongTaskRunner {
  public:
    virtual ~LongTaskRunner() = default;
    // Returns when task has ended. With showProgress false the task runs on
    // the calling thread and sees no cancel.
    virtual void Run(const std::string& label, bool showProgress,
                     const std::function<void(TaskProgress&)>& task) = 0;
};

// Our runner: a QProgressDialog, modal to the application. Call on the GUI
// thread.
std::unique_ptr<LongTaskRunner> MakeDialogTaskRunner();

}  // namespace platform
