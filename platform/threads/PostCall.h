#pragma once
// Hands a call from any thread to the GUI thread through Qt's event queue, as
// a queued QMetaObject::invokeMethod does, and tells ThreadSanitizer about
// the hand-over: Qt's queue is not built with the sanitizer, so a plain
// queued call reads to it as a race on everything the call carries. The call
// runs on the GUI thread, unless the context object is gone by then.

#include <functional>

class QObject;

namespace platform {

// context lives on the GUI thread (the application's thread).
void PostCall(QObject* context, std::function<void()> call);

}  // namespace platform
