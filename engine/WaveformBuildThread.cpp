/*
 * Runs each waveform build or key on a std::thread of its own. run wraps the work with a
 * stillWanted check against the shutdown flag and Trainer::runningThread, then posts the returned
 * hand-over to the GUI thread through guiThread_. Finished threads are joined at the next run and
 * the rest at destruction. started_ is raised in run and handedBack_ in the posted call, so
 * running() counts works whose hand-over has not run yet.
 */
#include "engine/WaveformBuildThread.h"

#include <algorithm>

#include "engine/Trainer.h"
#include "platform/threads/PostCall.h"
#include "platform/threads/ThreadPriority.h"

namespace wave {

WaveformBuildThreads::~WaveformBuildThreads() {
    // Set before joining so that each worker's stillWanted turns false and its work can return
    // early instead of blocking the join.
    shuttingDown_->store(true);
    for (Build& b : builds_) b.thread.join();
}

void WaveformBuildThreads::start(WaveBuildRequest request, WaveformMedia media, Completion done) {
    const std::int32_t generation = request.generation;
    run(generation, [request = std::move(request), media = std::move(media),
                     done = std::move(done)](const std::function<bool()>& stillWanted) mutable {
        WaveBuildResult result = Trainer::getWaveForm(request, media, stillWanted);
        return std::function<void()>(
            [request = std::move(request), result = std::move(result),
             done = std::move(done)]() mutable { done(request, std::move(result)); });
    });
}

void WaveformBuildThreads::run(std::int32_t generation, Work work) {
    joinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto stop = shuttingDown_;
    QObject* target = &guiThread_;
    ++started_;
    std::thread thread(
        [generation, work = std::move(work), finished, stop, target, this]() mutable {
            platform::LowerCurrentThreadPriority();
            auto stillWanted = [generation, stop] {
                return !stop->load() && Trainer::runningThread.load() == generation;
            };
            std::function<void()> handOver = work(stillWanted);
            // Through the hand-over that ThreadSanitizer sees (Qt's queue it
            // cannot).
            platform::PostCall(target, [this, handOver = std::move(handOver)] {
                ++handedBack_;
                handOver();
            });
            // Set only after posting, so joinFinished joins a thread only once its hand-over is
            // queued and the join waits just for the thread to return.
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
