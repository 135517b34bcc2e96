/*
 * Runs the ffmpeg tool as a child process found through PATH, with this process's environment, and
 * waits for it to end.
 */
#include "tests/support/FfmpegTool.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

bool DecodeWithFfmpegTool(const std::filesystem::path& path) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin",    "-v", "error", "-threads", "1",
                                     "-i",     path.string(), "-f", "null",  "-"};
    std::vector<char*> argv;
    // Pointers into the strings of args, which must stay alive until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // Also false when the tool was ended by a signal.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
