#pragma once
// Runs Qt's event loop for tests that wait for queued events (such as the
// player's Stop event).

#include <chrono>
#include <functional>

namespace testsupport {

// Delivers the events posted so far, deferred deletions included.
void ProcessEvents();
// Processes events until done() or the time is up; done()'s last answer.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace testsupport
