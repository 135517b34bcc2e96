#include "tests/support/FakeWaveformHost.h"

#include "mainwindow/frmMainDesign.h"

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

void DesignAsWaveformCanvas1(WaveformCanvas& strip) {
    const auto& d = frmMainDesign::kWaveformStrip;
    strip.setGeometry(d.place.left, d.place.top, d.place.width, d.place.height);
    strip.PenColor = d.PenColor;
    strip.WaveBackgroundColor = d.WaveBackgroundColor;
    strip.PointerColor = d.PointerColor;
    strip.Midline = d.Midline;
    strip.MidlineColor = d.MidlineColor;
    strip.BackdropColor = d.BackdropColor;
    strip.DrawTicks = d.DrawTicks;
    strip.TextSize = d.TextSize;
    strip.TextFont = d.TextFont;
    strip.textColor = d.textColor;
    strip.Scrollable = d.Scrollable;
    strip.useWave = d.useWave;
    strip.MarkerColour = d.MarkerColour;
}

FakeWaveformHost::FakeWaveformHost() {
    DesignAsWaveformCanvas1(strip);
    strip.setSongPlayer(&player);
    strip.setTaskRunner(&tasks);
}

}  // namespace testsupport
