/*
 * Drives Qt's event loop by hand: each round delivers queued events and deferred deletions, and
 * the polling loop repeats rounds until a condition holds or time runs out.
 */
#include "tests/support/QtEventLoop.h"

#include <QCoreApplication>
#include <thread>

#include "tests/support/QtTestApp.h"

namespace testsupport {

void ProcessEvents() {
    ensureQtApp();
    QCoreApplication::processEvents();
    // Outside exec() deleteLater waits for an explicit delivery.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Asks done() once more past the deadline.
        if (std::chrono::steady_clock::now() > end) return done();
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
