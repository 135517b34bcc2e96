#pragma once
// How a benchmark reports: one figure a line as "name: value", written out
// at once so that a run cut short still shows what it measured. Main thread
// of each benchmark program.

#include <cstdio>
#include <string>

namespace bench {

inline void Print(const std::string& name, double value) {
    std::printf("%s: %.3f\n", name.c_str(), value);
    std::fflush(stdout);
}

}  // namespace bench
