#pragma once
// The documents that reach the running program: those named on its own
// command line and those a later start hands over. They wait until start-up
// has raised the application's Open event and while a modal box or another
// nested event loop runs (a load must not start inside the one that box
// interrupts), then go one after another to the application's open-document
// event, as the desktop hands them in: the last song named loads, a loop file
// or a playlist file goes its own way. One document opens in each turn of
// the event loop, so that the window answers between them however many come.
// A later start brings the main window (with every other window of the
// program) to the front at once, while its documents wait their turn. The
// documents of one hand-over that cannot be opened, and those given beyond
// the most a start opens, are told in one message, after the last of them.
// GUI thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace shell {

// Queues the documents of this program's own command line, in order: each an
// absolute path, or an address that names no local file. leftOut: how many
// more were named and are not opened.
void HandDocuments(std::vector<std::string> paths, std::size_t leftOut = 0);

// A later start's documents (as above), launched with launchId (perhaps
// empty): the main window comes to the front now, the documents are queued.
void HandOverDocuments(std::vector<std::string> paths, std::size_t leftOut,
                       const std::string& launchId);

// Start-up raised the Open event: documents open from now on.
void OpenHandedDocuments();

// Forgets every queued document (the program ends).
void ForgetHandedDocuments();

// The program ends: no document opens from now on.
void StopOpeningDocuments();
// The documents later starts handed over that have not opened, in the order
// they came (this program's own command line's are not among them), taken
// from the queue, which is forgotten.
std::vector<std::string> TakeHandedOverDocuments();

// The one message for the documents of one hand-over that could not be
// opened (each with what its load said), of total handed over, and for the
// leftOut given beyond the most a start opens; empty when there is nothing
// to tell.
struct UnopenedDocument {
    std::string path;
    std::string message;
};
std::string UnopenedDocumentsMessage(const std::vector<UnopenedDocument>& unopened,
                                     std::size_t total, std::size_t leftOut = 0);

}  // namespace shell
