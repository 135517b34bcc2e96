#include "engine/WaveformBuildThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "engine/Trainer.h"
#include "platform/threads/ThreadPriority.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace wave {

namespace {

// A finished build on its way to the GUI thread. Qt's event queue is not
// built with the thread sanitizer, so the hand-over tells it itself that all
// the worker wrote (the event included) happens before the GUI thread reads.
class HandOver : public QEvent {
  public:
    explicit HandOver(std::function<void()> completion)
        : QEvent(QEvent::User), completion_(std::move(completion)) {}
    // Also when Qt drops the event with its receiver, unrun.
    ~HandOver() override { received(); }

    void post(QObject* receiver) {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
        QCoreApplication::postEvent(receiver, this);
    }
    void received() {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }
    void run() {
        received();
        completion_();
    }

  private:
    std::function<void()> completion_;
};

}  // namespace

// Only hand-overs reach the receiver; the event is read only once the
// hand-over is received.
void WaveformBuildThreads::Receiver::customEvent(QEvent* e) { static_cast<HandOver*>(e)->run(); }

WaveformBuildThreads::~WaveformBuildThreads() {
    shuttingDown_->store(true);
    for (Build& b : builds_) b.thread.join();
}

void WaveformBuildThreads::start(WaveBuildRequest request, WaveformMedia media, Completion done) {
    joinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto stop = shuttingDown_;
    QObject* target = &guiThread_;
    ++started_;
    std::thread thread([request = std::move(request), media = std::move(media),
                        done = std::move(done), finished, stop, target, this]() mutable {
        platform::LowerCurrentThreadPriority();
        const std::int32_t generation = request.generation;
        auto stillWanted = [generation, stop] {
            return !stop->load() && Trainer::runningThread.load() == generation;
        };
        WaveBuildResult result = Trainer::getWaveForm(request, media, stillWanted);
        (new HandOver([this, request = std::move(request), result = std::move(result),
                       done = std::move(done)]() mutable {
            ++handedBack_;
            done(request, std::move(result));
        }))->post(target);
        finished->store(true);
    });
    builds_.push_back({std::move(thread), std::move(finished)});
}

int WaveformBuildThreads::running() const { return started_ - handedBack_; }

int WaveformBuildThreads::computing() const {
    return static_cast<int>(std::count_if(builds_.begin(), builds_.end(),
                                          [](const Build& b) { return !b.finished->load(); }));
}

void WaveformBuildThreads::joinFinished() {
    auto done = [](Build& b) {
        if (!b.finished->load()) return false;
        b.thread.join();
        return true;
    };
    builds_.erase(std::remove_if(builds_.begin(), builds_.end(), done), builds_.end());
}

}  // namespace wave
