#pragma once
// One Qt application for the whole test program, made on first use.

namespace testsupport {

// Makes sure a QApplication exists (offscreen under ctest).
void ensureQtApp();

// A base of fixtures whose members are widgets: the application exists before
// they are made.
struct WithQtApp {
    WithQtApp() { ensureQtApp(); }
};

}  // namespace testsupport
