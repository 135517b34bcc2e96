#pragma once
// A reference to a file or folder that may or may not exist, or nil.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class FolderItem {
  public:
    FolderItem() = default;  // nil
    explicit FolderItem(std::filesystem::path path);

    bool isNil() const { return nil_; }
    explicit operator bool() const { return !nil_; }

    const std::filesystem::path& path() const { return path_; }
    std::string AbsolutePath() const;
    std::string Name() const;       // the last component, extension included
    std::string Extension() const;  // without the dot; empty when none

    bool Exists() const;
    bool Directory() const;
    std::uintmax_t Length() const;          // 0 for folders, missing files and errors
    std::int64_t ModificationTime() const;  // nanoseconds since the epoch, 0 on error

    FolderItem Child(const std::string& name) const;
    FolderItem Parent() const;
    bool CreateAsFolder() const;  // creates missing parents too; true when the folder exists after
    bool Delete() const;          // a file or an empty folder; false on any error
    std::vector<FolderItem> Children() const;  // empty on any error

    bool operator==(const FolderItem& other) const;

  private:
    std::filesystem::path path_;
    bool nil_ = true;
};

// The folder "Practello" under the XDG data folder ($XDG_DATA_HOME when it
// is an absolute path, else ~/.local/share): the preferences, the playlist and
// the waveform cache live there. It is not created here.
FolderItem SupportFolder();

// The folder "practello" under the XDG cache folder ($XDG_CACHE_HOME when it
// is an absolute path, else ~/.cache): what the program can build again (the
// waveform pictures) lives there. It is not created here.
FolderItem CacheFolder();

// The user's Desktop folder ($XDG_DESKTOP_DIR, else ~/Desktop).
FolderItem DesktopFolder();

}  // namespace platform
