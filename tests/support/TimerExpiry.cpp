#include "tests/support/TimerExpiry.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include "platform/gui/Timer.h"

namespace testsupport {

bool ExpireNow(platform::Timer& timer) {
    auto* running = timer.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!running || !running->isActive()) return false;
    // What the event loop sends when the period has run out.
    QTimerEvent expiry(running->timerId());
    QCoreApplication::sendEvent(running, &expiry);
    return true;
}

}  // namespace testsupport
