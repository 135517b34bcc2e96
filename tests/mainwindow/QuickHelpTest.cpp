/*
 * Tests OnceReadText, which asks a callback for a folder, reads one named file from it and keeps
 * what it got, then the help text that help() returns: RTF whose plain text shows no markup and
 * names each player topic.
 */
#include <gtest/gtest.h>

#include <string>

#include "mainwindow/QuickHelp.h"
#include "platform/text/RtfReader.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(OnceReadText, ReadsTheFileOnlyOnce) {
    testsupport::TempFolder folder;
    folder.write("help.rtf", "{\\rtf1 first}");
    int lookups = 0;
    // The lookup counts its calls, so the test can tell that later Text() calls never ask for the
    // folder again.
    OnceReadText text(
        [&] {
            ++lookups;
            return platform::FolderItem(folder.path());
        },
        "help.rtf");
    EXPECT_EQ(text.Text(), "{\\rtf1 first}");
    // Rewriting the file after the first read must not change Text(): the first contents are kept.
    folder.write("help.rtf", "{\\rtf1 second}");
    EXPECT_EQ(text.Text(), "{\\rtf1 first}");
    EXPECT_EQ(lookups, 1);
}

TEST(OnceReadText, AMissingFileStaysMissingForTheRun) {
    testsupport::TempFolder folder;
    OnceReadText text([&] { return platform::FolderItem(folder.path()); }, "help.rtf");
    EXPECT_EQ(text.Text(), "");
    folder.write("help.rtf", "{\\rtf1 late}");
    EXPECT_EQ(text.Text(), "");

    // A default FolderItem stands for no folder; Text() then gives the empty string, as for a
    // missing or an empty file.
    OnceReadText noFolder([] { return platform::FolderItem(); }, "help.rtf");
    EXPECT_EQ(noFolder.Text(), "");

    folder.write("empty.rtf", "");
    OnceReadText empty([&] { return platform::FolderItem(folder.path()); }, "empty.rtf");
    EXPECT_EQ(empty.Text(), "");
}

// The help text that ships with the program.
TEST(QuickHelp, ShipsReadableRtfCoveringThePlayer) {
    std::string rtf = help();
    ASSERT_FALSE(rtf.empty()) << "help.rtf missing from the Resources folder";
    // rfind with start 0 can only match at the very front, so this checks that the text begins
    // with the RTF header.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(help(), rtf);

    std::string text = platform::ReadRtf(rtf).PlainText();
    // Written RTF, not leaked markup.
    EXPECT_EQ(text.find('\\'), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos);
    EXPECT_EQ(text.find('}'), std::string::npos);
    EXPECT_EQ(text.find("Helvetica"), std::string::npos);
    for (const char* topic :
         {"Opening a song", "Playing", "Marks and nudges", "Tempo, semitones and cents",
          "popup slider", "Knobs and meters", "Loop files", "The playlist", "Preferences",
          "Keyboard shortcuts", "Space", "Return", "Esc"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
}

}  // namespace
