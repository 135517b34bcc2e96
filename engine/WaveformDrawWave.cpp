// WaveformCanvas::DrawWave: the picture the strip shows, built either from the
// legacy creation's 8-bit sound (raw mode) or from Trainer::picWaveForm
// (picture mode).

#include <cstdint>
#include <memory>

#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCanvas.h"

namespace {

constexpr int kLinesPerColumn = 16;

// Draws one line per sampled byte, about 16 per picture column for a long
// sound, from the midline to the byte's level.
void drawRawSound(platform::Picture& pic, const MemoryModule::MemoryBlock& sound, int viewHeight,
                  platform::Color colour) {
    const int w = pic.Width();
    const int mid = pic.Height() / 2;
    const auto n = static_cast<std::int64_t>(sound.size()) -
                   static_cast<std::int64_t>(WaveformCanvas::kSoundHeaderBytes);
    if (n <= 0) return;
    // About 16 sampled bytes per column: e.g. 100000 sound bytes over 836 columns give step 7 and
    // count 14285, and byte i lands at column i / 17.09; a short sound steps by 1.
    std::int64_t step = static_cast<std::int64_t>(static_cast<double>(n) / (w * kLinesPerColumn));
    if (step < 1) step = 1;
    const auto count = static_cast<std::int64_t>(static_cast<double>(n) / step);
    const double xscale = static_cast<double>(count) / w;
    std::size_t position = WaveformCanvas::kSoundHeaderBytes;
    for (std::int64_t i = 0; i <= count; ++i) {
        if (position >= sound.size()) continue;
        const int b = sound[position];
        position += static_cast<std::size_t>(step);
        const int x = static_cast<int>(static_cast<double>(i) / xscale);
        // A byte 0 .. 255 maps to a level 0 .. viewHeight, and the line runs from the midline to
        // it.
        const int y = static_cast<int>(b / 256.0 * viewHeight);
        wave::drawColumnLine(pic, x, mid, y, colour);
    }
}

}  // namespace

void WaveformCanvas::DrawWave() {
    // A scrollable strip gets one column per sound byte, header included; otherwise it gets twice
    // the view width. A width or height below 1 leaves mPicture empty with no repaint.
    const int w = Scrollable ? static_cast<int>(SoundMemoryBlock.size()) : 2 * width();
    const int h = height();
    if (w < 1 || h < 1) {
        mPicture.reset();
        return;
    }
    // With useWave false neither mode applies, so only the ground and midline are drawn.
    const bool rawMode = useWave && !Trainer::boolUseCachePic;
    const bool pictureMode = useWave && Trainer::boolUseCachePic;

    auto working = std::make_shared<platform::Picture>(w, h);
    {
        auto g = working->graphics();
        g->ForeColor = WaveBackgroundColor;
        g->FillRect(0, 0, w, h);
    }
    if (rawMode) drawRawSound(*working, SoundMemoryBlock, height(), PenColor);
    if (Midline) {
        for (int x = 0; x < w; ++x) wave::drawColumnLine(*working, x, h / 2, h / 2, MidlineColor);
    }
    if (pictureMode && Trainer::picWaveForm) {
        // The cached waveform is stretched over the whole working picture, covering the ground and
        // midline too.
        working->graphics()->DrawPicture(*Trainer::picWaveForm, 0, 0, w, h);
    }
    mPicture = working;
    // A picture not taken from the cache goes to wave::saveCachePicture, which also makes a copy
    // of it Trainer::picWaveForm for the current hash.
    if (!Trainer::boolUseCachePic) saveCachePicture(mPicture, Trainer::fileHash);
    // The picture's full width becomes the shown range's end; DrawStart is left as it was.
    DrawEnd = mPicture->Width();
    Redraw();
}
