/*
 * Resolves the resources folder from PRACTELLO_RESOURCES, or from two levels above the executable
 * file, then gives nil unless the result is a folder.
 */
#include "platform/files/ResourcesFolder.h"

#include <cstdlib>
#include <system_error>

namespace platform {

static FolderItem executableFile() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? FolderItem() : FolderItem(exe);
}

FolderItem ResourcesFolder() {
    FolderItem folder;
    if (const char* env = std::getenv("PRACTELLO_RESOURCES"); env && *env)
        folder = FolderItem(env);
    else
        folder = executableFile().Parent().Parent().Child("Resources");
    return folder.Directory() ? folder : FolderItem();
}

}  // namespace platform
