#include "tests/support/FakeWaveformHost.h"

#include "engine/WaveformCanvasDesign.h"

namespace testsupport {

namespace {

class InlineProgress : public platform::TaskProgress {
  public:
    explicit InlineProgress(bool cancel) : cancel_(cancel) {}
    void SetFraction(double) override {}
    bool Cancelled() const override { return cancel_; }

  private:
    bool cancel_;
};

}  // namespace

void InlineTaskRunner::Run(const std::string&, bool showProgress,
                           const std::function<void(platform::TaskProgress&)>& task) {
    ++runs;
    lastShowedProgress = showProgress;
    InlineProgress progress(cancel);
    task(progress);
}

FakeWaveformHost::FakeWaveformHost() {
    wave::applyWaveformCanvas1Design(strip);
    strip.setSongPlayer(&player);
    strip.setTaskRunner(&tasks);
}

}  // namespace testsupport
