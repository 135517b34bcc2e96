#pragma once
// A fresh folder below the system's temporary folder, removed with the object.

#include <filesystem>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace testsupport {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes bytes to name inside the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// Points the support folder ($XDG_DATA_HOME) and the cache folder
// ($XDG_CACHE_HOME) at temporary folders for the object's lifetime.
class ScopedSupportFolder {
  public:
    ScopedSupportFolder()
        : env_("XDG_DATA_HOME", temp_.path().string()),
          cacheEnv_("XDG_CACHE_HOME", cacheTemp_.path().string()) {}
    const std::filesystem::path& dataHome() const { return temp_.path(); }
    const std::filesystem::path& cacheHome() const { return cacheTemp_.path(); }

  private:
    TempFolder temp_;
    ScopedEnv env_;
    TempFolder cacheTemp_;
    ScopedEnv cacheEnv_;
};

}  // namespace testsupport
