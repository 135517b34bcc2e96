#pragma once
// Runs Qt's event loop for tests that wait for queued events (such as the
// player's Stop event).

#include <chrono>
#include <functional>

namespace testsupport {

// How long a test waits for what it expects: generous, as a limit costs time
// only when a test fails.
inline constexpr std::chrono::seconds kWaitLimit{30};

// Delivers the events posted so far, deferred deletions included.
void ProcessEvents();
// Processes events until done() or the time is up; done()'s last answer.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace testsupport
