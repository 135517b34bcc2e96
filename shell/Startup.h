#pragma once
// From the entry point to the event loop, in a fixed order: document types,
// the application object with its menu bar, the menu bindings, then the main
// window; then the event loop, and the files named on the command line.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/AppTargets.h"

namespace shell {

struct StartupSteps {
    AppTargets* targets = nullptr;
    // Creates the main window (its Open event runs inside) and gives it the
    // menu bar.
    std::function<void()> makeDefaultView;
    // Files to open once the event loop runs, in order: as the command line
    // names them (paths, or file:// addresses).
    std::vector<std::string> documents;
    // How many more files the command line named than a start opens; the
    // window's message about the documents says they were not opened.
    std::size_t documentsLeftOut = 0;
    // The launcher's id for this start (platform::LaunchIdFromEnvironment).
    std::string launchId;
    // The program a new player is started from, with the songs later starts
    // handed over that did not open before this one ended; empty: none is.
    std::string program;
    // How long after the saves at its end the process ends, whatever a
    // worker waits for; zero: it is not ended (the caller goes on).
    std::chrono::milliseconds endWithin{0};
};

// The program's own end: within this of the saves.
inline constexpr std::chrono::milliseconds kProgramEndsWithin{800};

// A document as the command line names it, as the program opens it: a path
// made absolute against folder, a file:// address turned into its local
// path; any other address stays as it is (it opens no file, and says so).
std::string DocumentPath(const std::string& argument, const std::filesystem::path& folder);

// The start-up step; throws whatever a step throws.
void _Startup(const StartupSteps& steps);
void _InitFileTypes();
void _NewAppInstance(AppTargets& targets);
void _ApplicationAddMenuHandlers();

// Runs start-up and the event loop (the Qt application must exist). An error
// that escapes start-up is reported once and the loop is never entered.
// Returns the exit status.
int _Main(const StartupSteps& steps);

// The program's start: with a player already running for this user and
// support folder, hands it the documents (see DocumentPath; at most
// SingleInstance::kMostFiles) and the launch id and returns 0 at once,
// touching neither the preferences nor the playlist; else becomes that
// player (taking over what a killed one left) and runs _Main, and every later
// start's documents open here as the command line's do. What stands in the
// way and is not the user's own, or a player that does not answer within a
// few seconds, is told on the error stream, and the start runs a player of
// its own. A player that is ending takes no start: the start waits for it
// to go and becomes the player. Returns the exit status.
int RunPlayer(const StartupSteps& steps);

// Releases the application object and the program-wide references.
void finalizeProgram();

}  // namespace shell
