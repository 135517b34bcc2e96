#pragma once
// The process's own resident memory as the kernel reports it in
// /proc/self/status, for the memory tests and benchmarks. Any thread.

#include <fstream>
#include <string>

namespace testsupport {

// The figure on the line that starts with key ("VmRSS:", "RssAnon:"), in
// MB; -1 when there is no such line.
inline double ProcessStatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    }
    return -1;
}

// All resident memory: anonymous, file-backed and shared.
inline double RssMb() { return ProcessStatusMb("VmRSS:"); }

// Resident anonymous memory only.
inline double RssAnonMb() { return ProcessStatusMb("RssAnon:"); }

// The most resident memory since the process started, or since the last
// ResetPeakRss.
inline double PeakRssMb() { return ProcessStatusMb("VmHWM:"); }

// The peak starts again from the resident memory now.
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace testsupport
