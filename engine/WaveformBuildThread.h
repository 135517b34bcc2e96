#pragma once
// The background waveform builds (newWaveThread): each runs on a thread of
// its own at low priority and hands its result to the GUI thread, where the
// caller's completion runs. Made and used on the GUI thread.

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

    // Builds started and not yet handed back.
    int running() const;
    // Builds still working on their worker thread.
    int computing() const;

  private:
    struct Build {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void joinFinished();

    // Runs the finished builds' completions on the GUI thread.
    class Receiver : public QObject {
      protected:
        void customEvent(QEvent* e) override;
    };
    Receiver guiThread_;
    std::shared_ptr<std::atomic<bool>> shuttingDown_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Build> builds_;
    int handedBack_ = 0;
    int started_ = 0;
};

}  // namespace wave
