#pragma once
// One Qt application for the whole test program, made on first use.

namespace testsupport {

// Makes sure a QApplication exists (offscreen under ctest).
void ensureQtApp();

// A window that closes ends the application's event loops, as the program's
// end does (QCoreApplication::exit): every later loop of the test program (a
// nested one waiting for a worker, a box's) would end at once, where the
// program's own loop has ended. This lets them run again, as a new run of the
// application's loop does: after every test, and where a test starts the
// program anew after a close.
void RunEndedLoopsAgain();

// A base of fixtures whose members are widgets: the application exists before
// they are made.
struct WithQtApp {
    WithQtApp() { ensureQtApp(); }
};

}  // namespace testsupport
