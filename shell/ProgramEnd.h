#pragma once
// What the program's end does beyond the main window's close, in the order
// the close asks for it (platform::Application's Event_Ending, then
// Event_Saved). Once the program has decided to end it takes no later start:
// the running player stops listening, keeps the requests it took and had not
// passed on yet with the documents later starts handed over that have not
// opened, and opens nothing more. Once everything is saved and the windows
// are gone, its lock goes (a later start becomes the player), the documents
// kept go to a new player, started with them as its command line, and the
// process ends within a set time, whatever a worker waits for. GUI thread.

#include <chrono>
#include <string>

namespace platform {
class SingleInstance;
}

namespace shell {

struct EndOfRun {
    // The running player's listener and lock; none for a start that runs
    // without them.
    platform::SingleInstance* player = nullptr;
    // The program a new player is started from; empty: none is.
    std::string program;
    // The process ends this long after the saves; zero: it is not ended
    // here (its end is left to whoever runs it).
    std::chrono::milliseconds endWithin{0};
};

// What the end of the run does, while the object lives.
class ScopedEndOfRun {
  public:
    explicit ScopedEndOfRun(EndOfRun end);
    ~ScopedEndOfRun();
    ScopedEndOfRun(const ScopedEndOfRun&) = delete;
    ScopedEndOfRun& operator=(const ScopedEndOfRun&) = delete;
};

// The program has decided to end: nothing is saved yet.
void ProgramEnding();
// Everything is saved and the windows are gone.
void ProgramSaved();

}  // namespace shell
