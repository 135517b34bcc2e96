#pragma once
// Tests that wait for queued calls, and fixtures whose members are widgets.

#include <functional>

#include "tests/support/QtTestApp.h"

namespace testsupport {

// A base of fixtures whose members are widgets: the application exists before
// they are made.
struct WithQtApp {
    WithQtApp() { ensureQtApp(); }
};

// Runs the event loop until done() holds or timeoutMs passes; done()'s value.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace testsupport
