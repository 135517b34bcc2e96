#pragma once
// The main window's waveform loader: the waveform loading (engine/) working
// on the window's strip, hidden waveform player, song player, waveform
// time-out timer and track labels. Made on a window's first use, installed as
// the one Trainer::loadWaveForm uses, and gone with the window.

class frmMainWindow;

namespace wave {
class WaveformLoader;
}

wave::WaveformLoader& waveformOf(frmMainWindow& window);

// Cancels the window's running waveform builds, waits for them and lets its
// loader go (the program's end).
void releaseWaveformOf(frmMainWindow& window);
