/*
 * Keeps one process-wide list of file types behind a mutex. toText adds or refreshes an entry in
 * it, RegisteredFileTypes copies the list out under the same lock, and DialogFilter builds filter
 * text from the type alone.
 */
#include "platform/files/FileType.h"

#include <mutex>

namespace platform {

namespace {
std::mutex registryMutex;
std::vector<FileType>& registry() {
    static std::vector<FileType> types;
    return types;
}
}  // namespace

std::string FileType::toText() const {
    std::lock_guard lock(registryMutex);
    auto& types = registry();
    for (auto& t : types) {
        if (t.Name == Name && t.Extensions == Extensions) {
            // A match keeps its place in the list but takes the newer Mac codes.
            t = *this;
            return Name;
        }
    }
    types.push_back(*this);
    return Name;
}

std::vector<FileType> RegisteredFileTypes() {
    std::lock_guard lock(registryMutex);
    return registry();
}

std::string DialogFilter(const FileType& type) {
    if (type.Name == kAnyFileTypeName || type.Extensions.empty()) return "All files (*)";
    return type.Name + " (*" + type.Extensions + ")";
}

}  // namespace platform
