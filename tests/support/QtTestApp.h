#pragma once
// One Qt application for the whole test program, made on first use.

namespace testsupport {

// Makes sure a QApplication exists (offscreen under ctest).
void ensureQtApp();

}  // namespace testsupport
