#pragma once
// Runs a window's timer out now instead of waiting for its period, on the GUI
// thread: the timer's own expiry (a single timer turns itself off), then its
// Action event.

namespace platform {
class Timer;
}

namespace testsupport {

// False (and nothing happens) when the timer is not running.
bool ExpireNow(platform::Timer& timer);

}  // namespace testsupport
