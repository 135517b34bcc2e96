#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/Resources.h"

namespace {

// Sets or removes PRACTELLO_RESOURCES for the object's lifetime.
class ScopedResourcesVariable {
  public:
    explicit ScopedResourcesVariable(const char* value) {
        if (const char* old = std::getenv("PRACTELLO_RESOURCES")) old_ = old;
        if (value) {
            ::setenv("PRACTELLO_RESOURCES", value, 1);
        } else {
            ::unsetenv("PRACTELLO_RESOURCES");
        }
    }
    ~ScopedResourcesVariable() {
        if (old_) {
            ::setenv("PRACTELLO_RESOURCES", old_->c_str(), 1);
        } else {
            ::unsetenv("PRACTELLO_RESOURCES");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(ResourcesFolder, IsBesideTheExecutablesFolder) {
    ScopedResourcesVariable none(nullptr);
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    platform::FolderItem folder = platform::ResourcesFolder();
    ASSERT_FALSE(folder.isNil());
    EXPECT_EQ(folder.path(), exe.parent_path().parent_path() / "Resources");
    EXPECT_EQ(folder.Name(), "Resources");
}

TEST(ResourcesFolder, TheEnvironmentNamesAnotherFolder) {
    {
        ScopedResourcesVariable other("/somewhere/else");
        EXPECT_EQ(platform::ResourcesFolder().path(), std::filesystem::path("/somewhere/else"));
    }
    ScopedResourcesVariable empty("");
    EXPECT_EQ(platform::ResourcesFolder().Name(), "Resources");
}

}  // namespace
