#pragma once
// The main window's waveform strip WaveformCanvas1 as designed: its place and
// the values its class properties get after the constructor.

class WaveformCanvas;

namespace wave {

inline constexpr int kStripLeft = 29;
inline constexpr int kStripTop = 76;
inline constexpr int kStripWidth = 418;
inline constexpr int kStripHeight = 44;

void applyWaveformCanvas1Design(WaveformCanvas& strip);

}  // namespace wave
