/*
 * Makes a randomly named folder with a Desktop subfolder, then points XDG_DATA_HOME at its data
 * subfolder and XDG_DESKTOP_DIR at Desktop. On destruction it restores both variables and deletes
 * the folder.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <random>

namespace testsupport {

namespace fs = std::filesystem;

// An absent variable is unset again rather than coming back as an empty one.
static void restore(const char* name, bool had, const std::string& old) {
    if (had) {
        ::setenv(name, old.c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

TempHome::TempHome() {
    std::random_device rd;
    // Two random numbers in the name make a clash with another test's folder unlikely.
    root_ = fs::temp_directory_path() / ("practello-test-" + std::to_string(rd()) + "-" +
                                         std::to_string(rd()));
    fs::create_directories(root_ / "Desktop");
    // The old values are saved before setenv replaces them.
    if (const char* v = std::getenv("XDG_DATA_HOME")) {
        hadData_ = true;
        oldData_ = v;
    }
    if (const char* v = std::getenv("XDG_DESKTOP_DIR")) {
        hadDesktop_ = true;
        oldDesktop_ = v;
    }
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_DESKTOP_DIR", desktop().c_str(), 1);
}

TempHome::~TempHome() {
    restore("XDG_DATA_HOME", hadData_, oldData_);
    restore("XDG_DESKTOP_DIR", hadDesktop_, oldDesktop_);
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(root_, ec);
}

}  // namespace testsupport
