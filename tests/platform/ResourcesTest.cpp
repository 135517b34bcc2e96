/*
 * Tests how the resources folder is found: from PRACTELLO_RESOURCES, or from the executable's
 * folder, choosing between <top>/Resources and <top>/share/practello. ScopedResourcesVariable sets
 * or removes the variable for one scope and then restores it, so the tests stay independent. The
 * table test calls ResourcesFolderFor with a made-up bin folder and variable value, so its result
 * does not depend on where the test executable lives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/Resources.h"
#include "tests/support/TempFolder.h"

namespace {

// Sets or removes PRACTELLO_RESOURCES for the object's lifetime.
class ScopedResourcesVariable {
  public:
    explicit ScopedResourcesVariable(const char* value) {
        // The old value is taken before the variable is changed; an empty optional means the
        // variable was unset, which differs from one set to "".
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
    // With the variable removed, the folder comes from /proc/self/exe: two parent_path steps lead
    // from the executable to the top folder, which is then joined with Resources.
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
    // An empty variable counts as no variable, so the result falls back to the Resources folder.
    ScopedResourcesVariable empty("");
    EXPECT_EQ(platform::ResourcesFolder().Name(), "Resources");
}

// A build tree keeps its pictures in <build>/Resources beside bin/; an
// installed program in PREFIX/share/practello beside PREFIX/bin.
TEST(ResourcesFolder, ABuildTreeThenAnInstalledProgramsFolder) {
    // Each case builds a fresh top folder holding bin/ and, as flagged, Resources and
    // share/practello, then compares the chosen folder with the expected one.
    struct Case {
        const char* name;
        bool resources;  // <top>/Resources exists
        bool share;      // <top>/share/practello exists
        const char* variable;
        std::string expected;  // below <top>, or the variable's folder
    };
    // If both folders exist, Resources wins. If neither exists, the result is still
    // <top>/Resources. An empty variable is ignored, just as in the installed case.
    const Case cases[] = {
        {.name = "build tree",
         .resources = true,
         .share = false,
         .variable = nullptr,
         .expected = "Resources"},
        {.name = "installed",
         .resources = false,
         .share = true,
         .variable = nullptr,
         .expected = "share/practello"},
        {.name = "both",
         .resources = true,
         .share = true,
         .variable = nullptr,
         .expected = "Resources"},
        {.name = "neither",
         .resources = false,
         .share = false,
         .variable = nullptr,
         .expected = "Resources"},
        {.name = "variable",
         .resources = false,
         .share = true,
         .variable = "/elsewhere",
         .expected = "/elsewhere"},
        {.name = "empty variable",
         .resources = false,
         .share = true,
         .variable = "",
         .expected = "share/practello"},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder top;
        std::filesystem::create_directories(top / "bin");
        if (c.resources) std::filesystem::create_directories(top / "Resources");
        if (c.share) std::filesystem::create_directories(top.path() / "share" / "practello");
        platform::FolderItem folder = platform::ResourcesFolderFor(top / "bin", c.variable);
        // std::filesystem's operator/ replaces the left side with an absolute right side, so top /
        // "/elsewhere" is "/elsewhere"; one comparison therefore covers both the relative and the
        // variable cases.
        EXPECT_EQ(folder.path(), top.path() / c.expected) << c.name;
    }
}

}  // namespace
