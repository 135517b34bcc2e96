#include "platform/threads/PostCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform {

namespace {

// A call on its way: everything the sending thread wrote, the event
// included, happens before the GUI thread reads it.
class HandOver : public QEvent {
  public:
    HandOver(QObject* context, std::function<void()> call)
        : QEvent(QEvent::User), context_(context), call_(std::move(call)) {}
    // Also when Qt drops the event unrun.
    ~HandOver() override { received(); }

    void released() {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
    void received() {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }
    void run() {
        received();
        if (context_) call_();
    }

  private:
    QPointer<QObject> context_;
    std::function<void()> call_;
};

// Receives the hand-overs on the GUI thread; lives as long as the process.
class Courier : public QObject {
  protected:
    void customEvent(QEvent* e) override { static_cast<HandOver*>(e)->run(); }
};

Courier* courier() {
    static Courier* instance = [] {
        auto* c = new Courier;
        if (QCoreApplication* app = QCoreApplication::instance()) c->moveToThread(app->thread());
        return c;
    }();
    return instance;
}

}  // namespace

void PostCall(QObject* context, std::function<void()> call) {
    auto* event = new HandOver(context, std::move(call));
    Courier* receiver = courier();
    event->released();
    QCoreApplication::postEvent(receiver, event);
}

}  // namespace platform
