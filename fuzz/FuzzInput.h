#pragma once
// What the fuzz targets share: the input written to a file of its own, for
// the readers that take a path. One file per process, rewritten per input,
// in a memory-backed folder where the system has one (/dev/shm): rewriting
// a file on a disk for every input costs the disk's work each time. The
// folder goes when the process ends normally.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzing {

namespace detail {

inline std::filesystem::path& InputFolder() {
    static std::filesystem::path folder;
    return folder;
}

inline void RemoveInputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(InputFolder(), ec);
}

inline std::filesystem::path MakeInputFolder() {
    const std::string name = "practello-fuzz-" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path("/dev/shm") / name;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir);
    }
    InputFolder() = dir;
    std::atexit(RemoveInputFolder);
    return dir;
}

}  // namespace detail

inline std::filesystem::path WriteInput(const std::uint8_t* data, std::size_t size,
                                        const std::string& name) {
    static const std::filesystem::path folder = detail::MakeInputFolder();
    const std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzzing
