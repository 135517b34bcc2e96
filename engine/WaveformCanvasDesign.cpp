/*
 * Run after the constructor, it overwrites the class's declared defaults, such as the black pen,
 * with the designed colours, font and flags, and sets the strip's place: 29, 76, 418 by 44.
 */
#include "engine/WaveformCanvasDesign.h"

#include "engine/WaveformCanvas.h"

namespace wave {

void applyWaveformCanvas1Design(WaveformCanvas& strip) {
    strip.setGeometry(kStripLeft, kStripTop, kStripWidth, kStripHeight);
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

}  // namespace wave
