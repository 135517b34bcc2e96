#pragma once
// The documents that reach the running program: those named on its own
// command line and those a later start hands over. They wait until start-up
// has raised the application's Open event and while a modal box or another
// nested event loop runs (a load must not start inside the one that box
// interrupts), then go one after another to the application's open-document
// event, as the desktop hands them in: the last song named loads, a loop file
// or a playlist file goes its own way. A later start also brings the main
// window to the front, first. GUI thread only.

#include <string>
#include <vector>

namespace shell {

// Queues paths (in order); raise: bring the main window to the front first.
void HandDocuments(std::vector<std::string> paths, bool raise);

// Start-up raised the Open event: documents open from now on.
void OpenHandedDocuments();

// Forgets every queued document (the program ends).
void ForgetHandedDocuments();

}  // namespace shell
