#include <gtest/gtest.h>

#include "platform/files/FolderItem.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;

TEST(FolderItem, NilIsNothingAndRefusesEverything) {
    FolderItem nil;
    EXPECT_TRUE(nil.isNil());
    EXPECT_FALSE(nil.Exists());
    EXPECT_FALSE(nil.CreateAsFolder());
    EXPECT_FALSE(nil.Delete());
    EXPECT_TRUE(nil.Child("x").isNil());
    EXPECT_EQ(nil.AbsolutePath(), "");
}

TEST(FolderItem, NavigatesCreatesAndDeletes) {
    testsupport::TempFolder dir;
    FolderItem root(dir.path());
    FolderItem cache = root.Child("Practello").Child("Cache");
    EXPECT_FALSE(cache.Exists());
    ASSERT_TRUE(cache.CreateAsFolder());
    EXPECT_TRUE(cache.Directory());
    EXPECT_EQ(cache.Name(), "Cache");
    EXPECT_EQ(cache.Parent().Name(), "Practello");

    FolderItem song(dir.write("Practello/Cache/My Song.MP3", "abc"));
    EXPECT_EQ(song.Extension(), "MP3");
    EXPECT_EQ(song.Length(), 3u);
    EXPECT_EQ(cache.Children().size(), 1u);
    EXPECT_FALSE(cache.Delete());  // not empty
    EXPECT_TRUE(song.Delete());
    EXPECT_TRUE(cache.Delete());
}

// The support folder and the cache folder take their XDG variable when it is
// an absolute path; unset, empty or relative (which the XDG rules ignore),
// the default under home. Asking creates neither.
TEST(FolderItem, SupportAndCacheFoldersFollowTheXdgRules) {
    testsupport::ScopedSupportFolder support;
    testsupport::TempFolder home;
    testsupport::ScopedEnv homeEnv("HOME", home.path().string());
    struct Case {
        const char* variable;
        std::filesystem::path absolute;  // the variable's value in the test
        std::filesystem::path inHome;    // the folder when the value is ignored
        platform::FolderItem (*folder)();
    } cases[] = {
        {.variable = "XDG_DATA_HOME",
         .absolute = support.dataHome() / "Practello",
         .inHome = home / ".local" / "share" / "Practello",
         .folder = platform::SupportFolder},
        {.variable = "XDG_CACHE_HOME",
         .absolute = support.cacheHome() / "practello",
         .inHome = home / ".cache" / "practello",
         .folder = platform::CacheFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(c.folder().path(), c.absolute);
        EXPECT_FALSE(c.folder().Exists());
        for (const char* value : {"", "relative/data", "./reldata", "~/data"}) {
            testsupport::ScopedEnv env(c.variable, value);
            EXPECT_EQ(c.folder().path(), c.inHome) << value;
        }
        testsupport::ScopedEnv env(c.variable, "");
        ::unsetenv(c.variable);  // put back by env
        EXPECT_EQ(c.folder().path(), c.inHome);
    }
}

}  // namespace
