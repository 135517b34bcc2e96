/*
 * Gives the fake host a strip laid out as the main window's, wired to the fake song player and to
 * a task runner that runs each task at once on the calling thread.
 */
#include "tests/support/FakeWaveformHost.h"

namespace testsupport {

namespace {

class InlineProgress : public platform::TaskProgress {
  public:
    explicit InlineProgress(bool cancel) : cancel_(cancel) {}
    void SetFraction(double) override {}
    // Answers the runner's cancel flag as it stood when Run began.
    bool Cancelled() const override { return cancel_; }

  private:
    bool cancel_;
};

}  // namespace

bool InlineTaskRunner::Run(const std::string&, bool showProgress,
                           std::function<void(platform::TaskProgress&)> task) {
    ++runs;
    lastShowedProgress = showProgress;
    InlineProgress progress(cancel);
    task(progress);
    // Reports success even when the task saw a cancel.
    return true;
}

void DesignAsWaveformCanvas1(WaveformCanvas& strip) {
    strip.setGeometry(29, 76, 418, 44);
    strip.PenColor = 0x008B9D;
    strip.WaveBackgroundColor = 0x101626;
    strip.PointerColor = 0x8E0000;
    strip.Midline = true;
    strip.MidlineColor = 0x008B9D;
    strip.BackdropColor = 0xE5E5E5;
    strip.DrawTicks = false;
    strip.TextSize = 0;
    strip.TextFont = "System";
    strip.textColor = 0xF1FFED;
    strip.Scrollable = false;
    strip.useWave = true;
    strip.MarkerColour = 0x00F819;
}

FakeWaveformHost::FakeWaveformHost() {
    DesignAsWaveformCanvas1(strip);
    strip.setSongPlayer(&player);
    strip.setTaskRunner(&tasks);
}

}  // namespace testsupport
