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

TEST(FolderItem, SupportFolderFollowsXdgDataHome) {
    testsupport::ScopedSupportFolder support;
    EXPECT_EQ(platform::SupportFolder().path(), support.dataHome() / "Practello");
    EXPECT_FALSE(platform::SupportFolder().Exists());  // not created by asking
}

TEST(FolderItem, CacheFolderFollowsXdgCacheHome) {
    testsupport::ScopedSupportFolder support;
    EXPECT_EQ(platform::CacheFolder().path(), support.cacheHome() / "practello");
    EXPECT_FALSE(platform::CacheFolder().Exists());  // not created by asking
    // Unset, empty or relative (which the XDG rules ignore): ~/.cache.
    testsupport::TempFolder home;
    testsupport::ScopedEnv homeEnv("HOME", home.path().string());
    for (const char* value : {"", "relative/cache"}) {
        testsupport::ScopedEnv cacheEnv("XDG_CACHE_HOME", value);
        EXPECT_EQ(platform::CacheFolder().path(), home / ".cache" / "practello") << value;
    }
    testsupport::ScopedEnv cacheEnv("XDG_CACHE_HOME", "");
    ::unsetenv("XDG_CACHE_HOME");  // put back by cacheEnv
    EXPECT_EQ(platform::CacheFolder().path(), home / ".cache" / "practello");
}

}  // namespace
