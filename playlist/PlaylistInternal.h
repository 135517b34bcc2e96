#pragma once
// What the playlist's own files share: the list in use and the state of the
// moves and of the automatic playlist file. GUI thread only.

#include <optional>
#include <string>

#include "engine/StoredValues.h"
#include "platform/gui/ListBox.h"
#include "playlist/PlaylistRow.h"

class frmMainWindow;

namespace playlist::detail {

// The list handed over by UseList; null while there is none.
platform::ListBox* List();

// The main window that holds the list; null while there is no list.
frmMainWindow* Window();

// True while row names a row of the list.
bool HasRow(int row);

// A cell of the list; empty text when there is no such cell.
std::string CellOf(int row, int column);

// Assigns a cell through CellText; nothing when there is no such cell.
void SetCellOf(int row, int column, std::string_view text);

// Applies a row's stored settings to the player state, for a loaded song of
// duration seconds; answers the mark fractions (in, out) for the waveform,
// and the marks as the row stores them, before they were held to duration.
// With the container's estimate given, duration is the song's measured
// length, and a mark out stored at the estimated end means the song's end.
struct MarkerFractions {
    double in = 0;
    double out = 0;
    engine::StoredMarks stored;
};
MarkerFractions ApplyRow(const Row& row, double duration,
                         std::optional<double> estimate = std::nullopt);

// Marks an operation as running while it lives, for an operation whose modal
// dialog runs its own event loop: a second call from inside that loop finds
// the operation running, takes nothing and must return.
class OneAtATime {
  public:
    explicit OneAtATime(bool& running) : running_(running), taken_(!running) { running_ = true; }
    ~OneAtATime() {
        if (taken_) running_ = false;
    }
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

    // False for the call that came while the operation was running.
    bool taken() const { return taken_; }

  private:
    bool& running_;
    const bool taken_;
};

// Whether the list changed since the automatic playlist file last held it
// (or, for a file that did not read whole, since it was read): set by every
// change to the list's rows and cells, whatever makes it (a row's tag is no
// change). A new list counts as changed.
bool ListChanged();
// The list is as the automatic file holds it; and the opposite.
void ListMatchesFile();
void ListDiffersFromFile();

// While one lives, moves of the playing mark are not counted as changes (the
// start-up restore of the playing row, which takes the mark off and puts it
// back, then compares the mark it left with the file's).
class MarkMovesUncounted {
  public:
    MarkMovesUncounted();
    ~MarkMovesUncounted();
    MarkMovesUncounted(const MarkMovesUncounted&) = delete;
    MarkMovesUncounted& operator=(const MarkMovesUncounted&) = delete;
};

// The number of next or previous moves running (a move loads a song, which
// must not cancel the move's own pending state).
inline int movesRunning = 0;

}  // namespace playlist::detail
