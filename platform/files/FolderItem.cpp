/*
 * Wraps a path, or nil, and queries it with std::filesystem's error_code overloads, so failures
 * become empty strings, 0, false or empty lists instead of exceptions. Nil items give those same
 * answers, and Child and Parent of nil are nil. The free functions place the program's folders by
 * environment variables, falling back to folders under home.
 */
#include "platform/files/FolderItem.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

FolderItem::FolderItem(fs::path path) : path_(std::move(path)), nil_(false) {}

std::string FolderItem::AbsolutePath() const {
    if (nil_) return {};
    std::error_code ec;
    fs::path abs = fs::absolute(path_, ec);
    // If absolute fails, the path stays as given. lexically_normal works on the text only, so
    // "a/./b/../c" under /home/u gives "/home/u/a/c".
    return (ec ? path_ : abs.lexically_normal()).string();
}

std::string FolderItem::Name() const {
    if (nil_) return {};
    fs::path p = path_;
    // A trailing separator leaves an empty filename, so "/x/music/" falls back to "/x/music",
    // giving "music".
    if (!p.has_filename()) p = p.parent_path();
    return p.filename().string();
}

std::string FolderItem::Extension() const {
    std::string ext = path_.extension().string();
    // ".mp3" becomes "mp3"; ".bashrc" has no extension.
    return ext.empty() ? ext : ext.substr(1);
}

bool FolderItem::Exists() const {
    std::error_code ec;
    return !nil_ && fs::exists(path_, ec);
}

bool FolderItem::Directory() const {
    std::error_code ec;
    return !nil_ && fs::is_directory(path_, ec);
}

std::uintmax_t FolderItem::Length() const {
    std::error_code ec;
    if (nil_ || !fs::is_regular_file(path_, ec)) return 0;
    auto size = fs::file_size(path_, ec);
    return ec ? 0 : size;
}

std::int64_t FolderItem::ModificationTime() const {
    std::error_code ec;
    if (nil_) return 0;
    auto t = fs::last_write_time(path_, ec);
    if (ec) return 0;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

FolderItem FolderItem::Child(const std::string& name) const {
    if (nil_) return {};
    return FolderItem(path_ / name);
}

FolderItem FolderItem::Parent() const {
    if (nil_) return {};
    fs::path abs = fs::path(AbsolutePath());
    // The root's parent path is the root itself, so Parent of "/" is nil.
    if (!abs.has_parent_path() || abs.parent_path() == abs) return {};
    return FolderItem(abs.parent_path());
}

bool FolderItem::CreateAsFolder() const {
    if (nil_) return false;
    std::error_code ec;
    fs::create_directories(path_, ec);
    // Judged by the end state, so a folder that already existed gives true.
    return fs::is_directory(path_, ec);
}

bool FolderItem::Delete() const {
    if (nil_) return false;
    std::error_code ec;
    // A path that did not exist gives false.
    return fs::remove(path_, ec) && !ec;
}

std::vector<FolderItem> FolderItem::Children() const {
    std::vector<FolderItem> out;
    if (nil_) return out;
    std::error_code ec;
    // A failure midway ends the loop, keeping the entries read so far.
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        out.emplace_back(it->path());
    }
    return out;
}

bool FolderItem::operator==(const FolderItem& other) const {
    // Paths compare as text after normalizing, so a link and its target differ.
    if (nil_ || other.nil_) return nil_ == other.nil_;
    return AbsolutePath() == other.AbsolutePath();
}

static fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    // When HOME is unset or empty, the temporary folder stands in.
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

// An XDG base folder: the variable's value when it is an absolute path,
// else (unset, empty or relative, which the XDG rules have ignored) the
// folder of home given.
static fs::path xdgBaseFolder(const char* variable, const fs::path& inHome) {
    const char* value = std::getenv(variable);
    if (value && fs::path(value).is_absolute()) return fs::path(value);
    return homeFolder() / inHome;
}

FolderItem SupportFolder() {
    return FolderItem(xdgBaseFolder("XDG_DATA_HOME", fs::path(".local") / "share") / "Practello");
}

FolderItem CacheFolder() {
    return FolderItem(xdgBaseFolder("XDG_CACHE_HOME", ".cache") / "practello");
}

FolderItem DesktopFolder() {
    const char* desk = std::getenv("XDG_DESKTOP_DIR");
    if (desk && *desk) return FolderItem(fs::path(desk));
    return FolderItem(homeFolder() / "Desktop");
}

}  // namespace platform
