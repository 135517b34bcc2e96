#include <gtest/gtest.h>

#include "engine/Trainer.h"
#include "engine/modReusableMethods.h"
#include "platform/files/Md5.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempFolder.h"

namespace {

using modReusableMethods::getMD5FileHash;
using platform::FolderItem;

class HashKey : public ::testing::Test {
  protected:
    void SetUp() override { modReusableMethods::forgetHashMemo(); }
    testsupport::TempFolder dir;
};

struct KnownContent {
    const char* content;
    const char* digestText;
};

TEST_F(HashKey, KnownContentsGiveTheirDigestText) {
    const KnownContent cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},  // inner 00 keeps its zero
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a", "cc175b9c0f1b6a831c399e269772661"},  // first byte 0c written as c
    };
    int n = 0;
    for (const auto& c : cases) {
        FolderItem f(dir.write("f" + std::to_string(n++), c.content));
        EXPECT_EQ(getMD5FileHash(f), c.digestText) << '"' << c.content << '"';
    }
}

TEST_F(HashKey, KeyIsTheFirst31Digits) {
    // The loading flow cuts the digest text to the key; the cache names depend on it.
    FolderItem empty(dir.write("empty", ""));
    EXPECT_EQ(getMD5FileHash(empty).substr(0, 31), "d41d8cd98f00b204e9800998ecf8427");
    FolderItem abc(dir.write("abc", "abc"));
    EXPECT_EQ(getMD5FileHash(abc).substr(0, 31), "900150983cd24fb0d6963f7d28e17f7");
}

TEST_F(HashKey, ConvertToHexWritesOnlyTheFirstByteWithoutLeadingZero) {
    EXPECT_EQ(modReusableMethods::ConvertToHex(std::string("\x01\x02\xff", 3)), "102ff");
    EXPECT_EQ(modReusableMethods::ConvertToHex(std::string("\x00\x00", 2)), "000");
    EXPECT_EQ(modReusableMethods::ConvertToHex(""), "");
}

TEST_F(HashKey, UnreadableArgumentsGiveEmptyAndKeepTheMemo) {
    FolderItem song(dir.write("song.mp3", "abc"));
    getMD5FileHash(song);
    const std::string memoPath = Trainer::strLastFilePath;
    EXPECT_EQ(getMD5FileHash(FolderItem()), "");
    EXPECT_EQ(getMD5FileHash(FolderItem(dir / "missing.mp3")), "");
    EXPECT_EQ(getMD5FileHash(FolderItem(dir.path())), "");
    EXPECT_EQ(Trainer::strLastFilePath, memoPath);
    EXPECT_EQ(getMD5FileHash(song), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(HashKey, AChangedFileIsHashedAgain) {
    auto path = dir.write("song.mp3", "abc");
    FolderItem song(path);
    EXPECT_EQ(getMD5FileHash(song), "900150983cd24fb0d6963f7d28e17f72");
    dir.write("song.mp3", "a");  // same path, new content and size
    EXPECT_EQ(getMD5FileHash(song), "cc175b9c0f1b6a831c399e269772661");
}

TEST_F(HashKey, KeyNeverComesFromAnotherFile) {
    // Song B, then an unreadable file, then B again: B keeps its own key.
    FolderItem b(dir.write("b.mp3", "abc"));
    EXPECT_EQ(getMD5FileHash(b), "900150983cd24fb0d6963f7d28e17f72");
    Trainer::strLastFileHash = "";  // what the cache lookup records for an empty key
    FolderItem locked(dir.write("locked.mp3", "x"));
    {
        // The file exists and cannot be opened, for root too.
        testsupport::NoFreeDescriptors noMoreFiles;
        ASSERT_TRUE(noMoreFiles.active());
        EXPECT_EQ(getMD5FileHash(locked), "") << "an unreadable file has no key";
    }
    EXPECT_EQ(getMD5FileHash(b), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(getMD5FileHash(locked), "9dd4e461268c8034f5c8564e155c67a6") << "readable again";
}

TEST_F(HashKey, LargeFileIsHashedInChunks) {
    // Several chunks' worth: the digest must match a one-shot digest.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 12));
    FolderItem f(dir.write("big.bin", big));
    auto oneShot = platform::Md5OfBytes(big);
    EXPECT_EQ(getMD5FileHash(f),
              modReusableMethods::ConvertToHex(
                  std::string_view(reinterpret_cast<const char*>(oneShot.data()), oneShot.size())));
}

// A reading for a worker asks between chunks whether it is still wanted and
// stops at the first no, remembering nothing.
TEST_F(HashKey, AReadingNoLongerWantedStopsBetweenChunks) {
    FolderItem f(dir.write("big.bin", std::string(3 * 1024 * 1024, 'x')));
    int asked = 0;
    EXPECT_FALSE(modReusableMethods::readMD5FileHash(f, [&] { return ++asked < 2; }));
    EXPECT_EQ(asked, 2) << "one chunk read, then the no";
    EXPECT_FALSE(modReusableMethods::rememberedMD5FileHash(f));
    const auto whole = modReusableMethods::readMD5FileHash(f, [] { return true; });
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->digest, getMD5FileHash(f));
}

}  // namespace
