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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

FolderItem ResourcesFolder() {
    const char* over = std::getenv("PRACTELLO_RESOURCES");
    if (over && *over) return FolderItem(fs::path(over));
    fs::path bin = executableFolder();
    if (bin.empty()) return {};
    return FolderItem(bin.parent_path() / "Resources");
}

}  // namespace platform
