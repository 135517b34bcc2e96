#include "platform/gui/WorkerWait.h"

#include <pthread.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/threads/PostCall.h"

namespace platform {

namespace {

// How long a wait lasts before the pointer shows that the program is busy:
// a song that opens at once does not make it flicker.
constexpr int kBusyPointerAfterMs = 300;

// What the worker and the waiting GUI thread share. The worker wakes the
// wait only while the GUI thread is in it.
struct WorkerWaitState {
    std::mutex mutex;
    QEventLoop* loop = nullptr;  // while the GUI thread waits in it
    std::exception_ptr failure;  // what the work threw
    // The wait ended on the worker's call, once the work was done (GUI
    // thread only).
    bool woken = false;
};

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
    }
}

// Keeps the user's input from every object of the program while it lives,
// but for the Quit item's key (a shortcut goes to its action).
class InputHeldOff : public QObject {
  public:
    InputHeldOff() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHeldOff() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHeldOff(const InputHeldOff&) = delete;
    InputHeldOff& operator=(const InputHeldOff&) = delete;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            const auto* action = qobject_cast<QAction*>(receiver);
            return !action || action->menuRole() != QAction::QuitRole;
        }
        return IsUserInput(event->type());
    }
};

// The pointer shows the program busy from a while into the wait to its end.
class BusyPointer {
  public:
    BusyPointer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            shown_ = true;
        });
        timer_.start(kBusyPointerAfterMs);
    }
    ~BusyPointer() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    QTimer timer_;
    bool shown_ = false;
};

}  // namespace

bool WaitInLoop(QEventLoop& loop, const char* threadName, std::function<void()> work) {
    auto state = std::make_shared<WorkerWaitState>();
    {
        const std::lock_guard lock(state->mutex);
        state->loop = &loop;
    }
    // Started from inside the loop: a loop that does not run (the program
    // ends) starts nothing. The thread is never waited for: once it has told
    // the wait, what is left of it (the end of its own objects) needs nothing
    // of the GUI thread, which goes on at once, however late a busy machine
    // lets the thread end.
    QTimer::singleShot(0, &loop,
                       [state, name = std::string(threadName), work = std::move(work)]() mutable {
                           std::thread([state, name = std::move(name), work = std::move(work)] {
                               ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
                               std::exception_ptr failure;
                               try {
                                   work();
                               } catch (...) {
                                   failure = std::current_exception();
                               }
                               const std::lock_guard lock(state->mutex);
                               state->failure = failure;
                               if (QEventLoop* waiting = state->loop) {
                                   PostCall(waiting, [waiting, state] {
                                       state->woken = true;
                                       waiting->quit();
                                   });
                               }
                           }).detach();
                       });
    loop.exec();
    std::exception_ptr failure;
    {
        const std::lock_guard lock(state->mutex);
        state->loop = nullptr;
        failure = state->failure;
    }
    // Any end of the loop but the worker's call is the caller's or the
    // program's: the step, if it runs still, is left to finish on its own,
    // and nothing more is done with it.
    if (!state->woken) return false;
    if (failure) std::rethrow_exception(failure);
    return true;
}

bool WaitForWorker(const char* threadName, std::function<void()> work) {
    QEventLoop loop;
    const InputHeldOff heldOff;
    const BusyPointer busy;
    return WaitInLoop(loop, threadName, std::move(work));
}

}  // namespace platform
