#pragma once
// The help text every test of the windows that opens the help window writes
// into its resources folder. The program reads "help.rtf" once a run, so the
// first test to open the help window, in whatever order the tests run, fixes
// the text for the rest: each writes the same.

#include <filesystem>
#include <fstream>

namespace testsupport {

inline constexpr const char* kHelpRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs28 {\\b Opening a song}\\par "
    "Choose Open from the File menu.\\par}";

inline void writeHelpText(const std::filesystem::path& resources) {
    std::ofstream(resources / "help.rtf") << kHelpRtf;
}

}  // namespace testsupport
