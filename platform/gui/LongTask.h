#pragma once
// Runs a long task on a worker thread while the GUI thread waits for it with
// its event loop running, optionally behind a modal progress dialog with a
// Cancel button. The program's end waits for no such task: a request to end
// made while one runs behind its dialog (the Quit key, which answers in the
// dialog too, or a window's close button, which still reaches the window)
// tells the task to stop and leaves it to end on its worker, and the end
// goes on once the code that waited for the task has returned.
// GUI thread; a TaskProgress from any thread.

#include <functional>
#include <memory>
#include <string>

class QObject;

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
    // Returns true when task has ended. With showProgress false the task
    // runs on the calling thread and sees no cancel. Behind the dialog, when
    // the program is to end before the task has (EndAfterLongTasks, or its
    // event loop ended), the task is told to stop and left to end on its
    // worker, and Run returns false at once: a task holds what it uses (by
    // value or shared), never a reference to its caller's locals.
    virtual bool Run(const std::string& label, bool showProgress,
                     std::function<void(TaskProgress&)> task) = 0;
};

// Our runner: a QProgressDialog, modal to the application. Call on the GUI
// thread.
std::unique_ptr<LongTaskRunner> MakeDialogTaskRunner();

// The program is to end (a quit, the main window's close). While tasks run
// behind their dialogs, each is told to stop and left, and end runs on the
// event loop's turn after the last of their Runs has returned (not at all
// once context has gone); true. Without such a task: false, nothing done,
// and the end goes on now.
bool EndAfterLongTasks(QObject* context, std::function<void()> end);

}  // namespace platform
