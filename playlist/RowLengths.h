#pragma once
// The lengths of songs added to the playlist, measured without holding the
// window. A row goes into the list at once with the container's figure in its
// length cell; one worker thread measures the songs one after another and
// hands each length back to the GUI thread, which writes it to the row it was
// measured for, found by a tag that stays with the row (a row removed, or a
// list cleared or replaced meanwhile, gets nothing); a mark out the row
// stored at the container's estimated end becomes the song's end with it. The worker opens each
// song itself when its turn comes, so a long queue holds no open files. The
// functions are called on the GUI thread; the worker touches only its queue
// and the songs it opens.

#include "platform/files/FolderItem.h"

namespace playlist {

// Measures the length of file, the song of the list's row `row`, opened at
// the render quality given, and puts it into that row once known (the
// automatic playlist file is saved once the last pending length has come,
// when a cell changed). A song that no longer opens keeps its row's figure.
void measureRowLength(int row, const platform::FolderItem& file, int quality);

// The rows still waiting for their measured length.
int lengthsPending();

// Ends the measurements (the running one within a packet's work) and waits
// for the worker; the rows still waiting keep the figure they hold.
void stopMeasuringLengths();

}  // namespace playlist
