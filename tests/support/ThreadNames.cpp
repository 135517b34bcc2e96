/*
 * Lists this process's thread names from /proc and counts those that belong to sound output.
 */
#include "tests/support/ThreadNames.h"

#include <filesystem>
#include <fstream>

namespace testsupport {

std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    // Holds one entry per thread of this process, each with a comm file holding the thread's name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread that ended during the walk leaves nothing to read and is skipped.
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

int SoundOutputThreads() {
    int count = 0;
    for (const std::string& name : ThreadNames()) {
        // SDL's threads are matched by prefix, since Linux cuts comm names to 15 characters.
        if (name == "feeder" || name == "sound clock" || name.starts_with("SDLAudioP")) ++count;
    }
    return count;
}

}  // namespace testsupport
