#pragma once
// What the calling thread has read from files, as the kernel counts it in
// /proc/thread-self/io: a test's measure of how much of a file a step
// reads on the thread that must stay answering. Any thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

// Bytes the calling thread has read from files so far.
inline std::uint64_t BytesReadByThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "no read count for this thread";
    return 0;
}

}  // namespace testsupport
