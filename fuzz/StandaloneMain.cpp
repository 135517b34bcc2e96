// Runs a fuzz target over files instead of under libFuzzer: every file named
// on the command line, and every file inside a folder named there, once. The
// regression stage of the tests uses it for the seeds and the saved crash
// inputs; scripts/fuzz links the same targets with libFuzzer instead. A named
// path that is missing, or a run that finds no input at all, fails: a
// misspelt or moved seed folder must not pass having tested nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            if (ec) {
                std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), ec.message().c_str());
                failed = true;
            }
            std::sort(files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(path, ec)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
            failed = true;
        }
        for (const auto& file : files) {
            if (RunFile(file)) {
                ++count;
            } else {
                failed = true;
            }
        }
    }
    std::printf("%d inputs run\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no input ran\n");
        failed = true;
    }
    return failed ? 1 : 0;
}
