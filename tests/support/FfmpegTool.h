#pragma once
// FFmpeg's command-line tool as the yardstick of the benchmarks.

#include <filesystem>

namespace testsupport {

// Decodes the file's sound with one thread and throws it away:
// ffmpeg -threads 1 -i FILE -f null -. False when the tool fails. The path is
// passed as one argument as it stands (no shell).
bool DecodeWithFfmpegTool(const std::filesystem::path& path);

}  // namespace testsupport
