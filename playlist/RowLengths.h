#pragma once
// The lengths of songs added to the playlist, measured without holding the
// window. A row goes into the list at once with the container's figure in its
// length cell; one worker thread measures the songs one after another and
// hands each length back to the GUI thread, which writes it to the row it was
// measured for, found by a tag that stays with the row (a row removed, or a
// list cleared or replaced meanwhile, gets nothing). The functions are called
// on the GUI thread; the worker touches only its queue and the movies.

#include <memory>

namespace platform {
class Movie;
}

namespace playlist {

// Measures the length of movie, the song of the list's row `row`, and puts it
// into that row once known (the automatic playlist file is saved once the
// last pending length has come, when a cell changed).
void measureRowLength(int row, std::shared_ptr<platform::Movie> movie);

// The rows still waiting for their measured length.
int lengthsPending();

// Ends the measurements (the running one within a packet's work) and waits
// for the worker; the rows still waiting keep the figure they hold.
void stopMeasuringLengths();

}  // namespace playlist
