#pragma once
// The background waveform builds (newWaveThread) and the song's hash key
// before them: each runs on a thread of its own at low priority and hands its
// result to the GUI thread, where the caller's completion runs. Made and used
// on the GUI thread.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/WaveformExtraction.h"

namespace wave {

class WaveformBuildThreads {
  public:
    using Completion = std::function<void(const WaveBuildRequest&, WaveBuildResult)>;
    // Worker-side work: asks stillWanted as often as it can stop, and returns
    // the call that hands its result over on the GUI thread.
    using Work = std::function<std::function<void()>(const std::function<bool()>& stillWanted)>;

    WaveformBuildThreads() = default;
    // Makes every running build give up and waits for it; their completions
    // never run.
    ~WaveformBuildThreads();
    WaveformBuildThreads(const WaveformBuildThreads&) = delete;
    WaveformBuildThreads& operator=(const WaveformBuildThreads&) = delete;

    // Starts Trainer::getWaveForm(request) on a new thread. The build goes on
    // while Trainer::runningThread holds request.generation; done runs later
    // on the GUI thread with the request and the result, whatever the outcome.
    void start(WaveBuildRequest request, WaveformMedia media, Completion done);

    // Runs work on a new thread the same way: it is wanted while
    // Trainer::runningThread holds generation (and the threads are not
    // ending); the call it returns runs later on the GUI thread, unless the
    // threads are gone by then.
    void run(std::int32_t generation, Work work);

    // Works (builds and keys) started and not yet handed back.
    int running() const;
    // Works still busy on their worker thread.
    int computing() const;

  private:
    struct Build {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void joinFinished();

    QObject guiThread_;  // finished builds are handed back through it
    std::shared_ptr<std::atomic<bool>> shuttingDown_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Build> builds_;
    int handedBack_ = 0;
    int started_ = 0;
};

}  // namespace wave
