/*
 * Checks the text helpers: numbers turned into text and read back, line splitting, and bounded
 * file reads. Str must always write a point and Val must read it back exactly, even under a locale
 * whose decimal mark is a comma. Val takes only a leading number and gives 0 otherwise.
 * ReadFileWithin reads a whole file only within its limit, and reports special files as
 * unreadable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <locale>

#include "platform/text/Text.h"
#include "tests/support/TempFolder.h"

namespace {

// Numbers go to text and back the same way under a comma-decimal locale.
class CommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // The returned name is copied at once, because the next setlocale call may overwrite it.
        old_ = std::setlocale(LC_ALL, nullptr);
        // Comma locales come first; if none of the names is installed, the previous C locale stays
        // in effect.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) break;
        }
        // A global C++ locale with a comma decimal point, whatever the system has.
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        // The new locale owns the Comma facet. Keeping the old global locale lets TearDown restore
        // it, together with the C locale.
        oldGlobal_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
    }
    void TearDown() override {
        std::locale::global(oldGlobal_);
        std::setlocale(LC_ALL, old_.c_str());
    }
    std::string old_;
    std::locale oldGlobal_;
};

TEST_F(CommaLocale, StrWritesAPointAndValReadsItBack) {
    const double values[] = {0.9, 1.0, -2.5, 0.05, 1.15, 123456.789, 1e-7, 2.0 / 3.0};
    for (double v : values) {
        std::string text = platform::Str(v);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        // Exact equality: for example, 2.0/3.0 must come back bit for bit, not just close.
        EXPECT_EQ(platform::Val(text), v) << text;
    }
    EXPECT_EQ(platform::Str(0.9), "0.9");
    EXPECT_EQ(platform::Str(1.0), "1");
    EXPECT_EQ(platform::Str(-128), "-128");
}

TEST(Val, TakesTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"", 0},    {"+3", 3},      {"-12", -12},     {"  7", 7},        {"42abc", 42},
                 {"abc", 0}, {"1.5e2", 150}, {".5", 0.5},      {"0,9", 0},        {"-", 0},
                 {"+-1", 0}, {"1e999", 0},   {"3.25 x", 3.25}, {"\t60000", 60000}};
    for (const auto& c : cases) EXPECT_EQ(platform::Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(SplitLines, AcceptsEveryLineEnd) {
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::SplitLines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(platform::SplitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(platform::SplitLines("a\r\nb"), (V{"a", "b"}));
    EXPECT_EQ(platform::SplitLines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(platform::SplitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    // A final line end adds no empty line, and empty text gives no lines at all.
    EXPECT_EQ(platform::SplitLines(""), V{});
}

TEST(ReadFileWithin, ReadsWholeOnlyWithinTheLimit) {
    using Status = platform::BoundedReadStatus;
    testsupport::TempFolder dir;
    // 200 KiB, so a file at the limit is read in more than one block.
    constexpr std::uintmax_t kLimit = 200 * 1024;  // more than one block of reading
    const std::string atLimit(kLimit, 'x');
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // would block a plain read
    // The link points at "big" before "big" exists; the case list below creates it.
    std::filesystem::create_symlink(dir / "big", dir / "link to big");
    struct Case {
        const char* what;
        std::filesystem::path path;
        Status status;
        std::string text;
    } cases[] = {
        {"empty", dir.write("empty", ""), Status::Read, ""},
        {"exactly the limit", dir.write("at", atLimit), Status::Read, atLimit},
        {"one byte more", dir.write("big", atLimit + "y"), Status::TooLarge, ""},
        {"a link to a larger file", dir / "link to big", Status::TooLarge, ""},
        {"missing", dir / "none", Status::Missing, ""},
        {"a folder", dir / "folder", Status::Unreadable, ""},
        {"a pipe", dir / "pipe", Status::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::BoundedRead read = platform::ReadFileWithin(c.path, kLimit);
        EXPECT_EQ(read.status, c.status);
        // Any status other than Read comes with empty text.
        EXPECT_TRUE(read.text == c.text);
    }
}

}  // namespace
