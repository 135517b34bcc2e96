/*
 * Tests the reading of text where a line of the form "[key]" names a key and the line after it
 * holds its value, and the plain whole-file write and read. Each table row is written to a real
 * file, then read four ways: by the two file readers and by a BracketKeyText parsed once from the
 * same text, and all four must agree. The remaining tests cover files that cannot be read, writes
 * that fail partway, and small string and boolean conversions. Every test makes its own
 * TempFolder, so no file is shared between tests.
 */
#include <gtest/gtest.h>

#include "engine/modReusableMethods.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempFolder.h"

namespace {

using modReusableMethods::loadFromIni;
using modReusableMethods::loadFromIniDefault;
using platform::FolderItem;

// One table row. Both plain readers give "" when the key is missing or its value line is empty,
// and the default readers then give "dflt" in its place.
struct IniCase {
    const char* name;
    const char* content;
    const char* key;
    const char* expected;         // loadFromIni
    const char* expectedDefault;  // loadFromIniDefault with "dflt"
};

class BracketKeyReading : public ::testing::TestWithParam<IniCase> {};

// The content goes through a real file, so the file readers and the in-memory parse see the same
// bytes, including any \r line ends.
TEST_P(BracketKeyReading, ReadsTheValueAfterTheLastKeyLine) {
    testsupport::TempFolder dir;
    FolderItem f(dir.write("prefs.dat", GetParam().content));
    EXPECT_EQ(loadFromIni(f, GetParam().key), GetParam().expected);
    EXPECT_EQ(loadFromIniDefault(f, GetParam().key, "dflt"), GetParam().expectedDefault);
    // Taken apart once, the text gives every key the same value.
    const modReusableMethods::BracketKeyText keys(GetParam().content);
    EXPECT_EQ(keys.value(GetParam().key), GetParam().expected);
    EXPECT_EQ(keys.valueOr(GetParam().key, "dflt"), GetParam().expectedDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BracketKeyReading,
    ::testing::Values(
        IniCase{"CaseIgnored", "[volume]\n200\n\n", "Volume", "200", "200"},
        IniCase{"BlankBeforeKeyDoesNotMatch", " [Volume]\n200\n", "Volume", "", "dflt"},
        IniCase{"BlankAfterKeyDoesNotMatch", "[Volume] \n200\n", "Volume", "", "dflt"},
        IniCase{"LastOccurrenceWins", "[A]\n1\n[A]\n2\n", "A", "2", "2"},
        IniCase{"KeyLineLastGivesEmpty", "[A]\n1\n[A]", "A", "", "dflt"},
        IniCase{"ValueLineTakenWhole", "[A]\n[B]\nx\n", "A", "[B]", "[B]"},
        IniCase{"ValueLineNeverTestedAsKey", "[B]\n[B]\nx\n", "B", "[B]", "[B]"},
        IniCase{"ValueLineStillAnotherKeysKeyLine", "[A]\n[B]\nx\n", "B", "x", "x"},
        IniCase{"KeyLineThriceInARow", "[A]\n[A]\n[a]\nx\n", "A", "x", "x"},
        IniCase{"ValueLineOfItsOwnKeyLast", "[A]\n[A]", "A", "[A]", "[A]"},
        IniCase{"ValueNotTrimmed", "[A]\n  7 \n", "A", "  7 ", "  7 "},
        IniCase{"EmptyValue", "[A]\n\n[B]\n1\n", "A", "", "dflt"},
        IniCase{"MissingKey", "[A]\n1\n", "C", "", "dflt"},
        IniCase{"OldPlatformCarriageReturns", "[Volume]\r200\r\r[Pan]\r-5\r\r", "Pan", "-5", "-5"},
        IniCase{"WindowsLineEnds", "[Volume]\r\n200\r\n\r\n", "volume", "200", "200"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file, a default-constructed FolderItem and a folder all read as no value, so the
// default is returned.
TEST(BracketKeyFiles, MissingOrNilFileGivesEmptyOrDefault) {
    testsupport::TempFolder dir;
    FolderItem missing(dir / "nothing.dat");
    EXPECT_EQ(loadFromIni(missing, "A"), "");
    EXPECT_EQ(loadFromIniDefault(missing, "A", "d"), "d");
    EXPECT_EQ(loadFromIni(FolderItem(), "A"), "");
    EXPECT_EQ(loadFromIniDefault(FolderItem(), "A", "d"), "d");
    EXPECT_EQ(loadFromIniDefault(FolderItem(dir.path()), "A", "d"), "d");  // a folder
}

// The text round-trips byte for byte, including blank lines and non-ASCII bytes; writing "" still
// leaves an existing file of length zero.
TEST(WholeFiles, WriteThenReadBackExactly) {
    testsupport::TempFolder dir;
    FolderItem f(dir / "out.txt");
    const std::string text = "[Volume]\n200\n\n[Pan]\n-3\n\n\xc3\xa9";
    ASSERT_TRUE(modReusableMethods::stringToFile(f, text));
    EXPECT_EQ(modReusableMethods::fileToString(f), text);
    ASSERT_TRUE(modReusableMethods::stringToFile(f, ""));
    EXPECT_TRUE(f.Exists());
    EXPECT_EQ(f.Length(), 0u);
}

TEST(WholeFiles, NilFileIsRefusedAndMissingFileReadsEmpty) {
    EXPECT_FALSE(modReusableMethods::stringToFile(FolderItem(), "x"));
    testsupport::TempFolder dir;
    EXPECT_EQ(modReusableMethods::fileToString(FolderItem(dir / "none")), "");
}

TEST(WholeFiles, FailedWriteLeavesTheOldFileUntouched) {
    // No free descriptor: the new content cannot even be opened for writing
    // (a limit that binds root too, unlike a read-only folder).
    testsupport::TempFolder dir;
    // The old file must exist before the limit is set, since creating it needs a descriptor too.
    FolderItem f(dir.write("sub/prefs.dat", "old content"));
    bool written = true;
    {
        // The write runs inside the block so the limit is lifted before the read-back below, which
        // needs a descriptor of its own.
        testsupport::NoFreeDescriptors none;
        // Stops here if the limit could not be set, since the write would otherwise succeed and
        // the check would fail for the wrong reason.
        ASSERT_TRUE(none.active());
        written = modReusableMethods::stringToFile(f, "new content");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(modReusableMethods::fileToString(f), "old content");
}

TEST(WholeFiles, WriteCutShortLeavesTheOldFileUntouched) {
    // A file-size limit makes the write fail halfway, as a full disk would (and
    // it holds for root too, unlike a read-only folder).
    testsupport::TempFolder dir;
    FolderItem f(dir.write("prefs.dat", "old content"));
    bool written = true;
    {
        // 64 KiB against a 1024-byte limit, so the write is cut off after its first kilobyte.
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        written = modReusableMethods::stringToFile(f, std::string(64 * 1024, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(modReusableMethods::fileToString(f), "old content");
    // The folder held only prefs.dat, so any second entry would be a leftover temporary file.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST(WholeFiles, WriteOverAFolderFailsAndLeavesNoTemporaryFile) {
    testsupport::TempFolder dir;
    std::filesystem::create_directory(dir / "taken");
    EXPECT_FALSE(modReusableMethods::stringToFile(FolderItem(dir / "taken"), "x"));
    // A path whose parent folders do not exist fails as well, without creating them.
    EXPECT_FALSE(modReusableMethods::stringToFile(FolderItem(dir / "no/such/folder/f"), "x"));
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(SmallConversions, ReverseAndBooleans) {
    EXPECT_EQ(modReusableMethods::reverseString("song.mp3"), "3pm.gnos");
    EXPECT_EQ(modReusableMethods::reverseString(""), "");
    // Characters, not bytes: a two-byte letter stays intact.
    EXPECT_EQ(modReusableMethods::reverseString("ab\xc3\xa9"),
              "\xc3\xa9"
              "ba");
    // Any nonzero value counts as true, negatives included; boolToInt gives only 0 or 1.
    EXPECT_TRUE(modReusableMethods::intToBool(-1));
    EXPECT_TRUE(modReusableMethods::intToBool(2));
    EXPECT_FALSE(modReusableMethods::intToBool(0));
    EXPECT_EQ(modReusableMethods::boolToInt(false), 0);
    EXPECT_EQ(modReusableMethods::boolToInt(true), 1);
}

}  // namespace
