/*
 * Finds the resources folder from the environment variable or from the executable's location.
 * ResourcesFolderFor holds the choice, so it can be tried with any folder and value.
 */
#include "platform/files/Resources.h"

#include <QCoreApplication>
#include <QString>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

// The folder of the running executable: Qt's answer once the application
// object exists, else the kernel's link to the executable.
static fs::path executableFolder() {
    if (QCoreApplication::instance()) {
        QString dir = QCoreApplication::applicationDirPath();
        if (!dir.isEmpty()) return fs::path(dir.toStdString());
    }
    std::error_code ec;
    // Without Qt's application object, Linux's /proc/self/exe link names the executable. An error
    // gives an empty path, which makes ResourcesFolder nil.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

FolderItem ResourcesFolderFor(const fs::path& executableFolder, const char* variable) {
    if (variable && *variable) return FolderItem(fs::path(variable));
    if (executableFolder.empty()) return {};
    FolderItem beside(executableFolder.parent_path() / "Resources");
    FolderItem installed(executableFolder.parent_path() / "share" / "practello");
    // The installed folder wins only when the folder beside is missing and the installed one
    // exists. For example, /usr/bin gives /usr/share/practello when /usr/Resources is absent.
    return !beside.Directory() && installed.Directory() ? installed : beside;
}

FolderItem ResourcesFolder() {
    const char* variable = std::getenv("PRACTELLO_RESOURCES");
    if (variable && *variable) return FolderItem(fs::path(variable));
    return ResourcesFolderFor(executableFolder(), nullptr);
}

}  // namespace platform
