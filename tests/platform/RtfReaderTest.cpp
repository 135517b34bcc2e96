#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/RtfReader.h"

namespace {

using platform::ReadRtf;
using platform::StyledText;
using platform::TextRun;

std::vector<std::string> paragraphTexts(const StyledText& t) {
    std::vector<std::string> out;
    // Empty paragraphs stay as empty strings, which the \par\par case below relies on.
    for (const auto& p : t.paragraphs) out.push_back(p.Text());
    return out;
}

// All runs of all paragraphs, in order.
std::vector<TextRun> runs(const StyledText& t) {
    std::vector<TextRun> out;
    for (const auto& p : t.paragraphs) out.insert(out.end(), p.runs.begin(), p.runs.end());
    return out;
}

// The run that holds the given text.
TextRun runWith(const StyledText& t, const std::string& text) {
    // The first run containing the text wins, so each test picks substrings whose first match is
    // the run it means.
    for (const auto& r : runs(t))
        if (r.text.find(text) != std::string::npos) return r;
    // ADD_FAILURE does not stop the test; a default run comes back, so the caller's checks still
    // run against default styles.
    ADD_FAILURE() << "no run holds \"" << text << "\"";
    return {};
}

TEST(RtfReader, ParagraphsLineBreaksAndTabs) {
    using V = std::vector<std::string>;
    EXPECT_EQ(paragraphTexts(ReadRtf(R"({\rtf1 one\par two\par})")), (V{"one", "two"}));
    EXPECT_EQ(paragraphTexts(ReadRtf(R"({\rtf1 one\par\par two})")), (V{"one", "", "two"}));
    EXPECT_EQ(paragraphTexts(ReadRtf("{\\rtf1 a\\line b\\tab c}")), V{"a\nb\tc"});
    // Line ends in the source are no text; a backslash before one is a paragraph.
    EXPECT_EQ(paragraphTexts(ReadRtf("{\\rtf1 a\r\nb\\\nc}")), (V{"ab", "c"}));
    // A control word's delimiting space is eaten, a second space is text.
    EXPECT_EQ(ReadRtf(R"({\rtf1\b  x})").PlainText(), " x");
    // Empty input gives no paragraphs at all, while plain text such as "just words" gives one.
    EXPECT_TRUE(ReadRtf("").paragraphs.empty());
}

TEST(RtfReader, CharacterStylesFollowGroupsAndSwitches) {
    StyledText t = ReadRtf(
        R"({\rtf1 plain {\b bold {\i both} bold2} after\i it\i0  up\ul under\ulnone  no\ul0 )"
        R"(\b b1\b0  b0 \plain\fs40 big\fs  norm})");
    EXPECT_FALSE(runWith(t, "plain").style.bold);
    EXPECT_TRUE(runWith(t, "bold").style.bold);
    EXPECT_TRUE(runWith(t, "both").style.bold);
    EXPECT_TRUE(runWith(t, "both").style.italic);
    EXPECT_TRUE(runWith(t, "bold2").style.bold);
    EXPECT_FALSE(runWith(t, "bold2").style.italic);
    EXPECT_FALSE(runWith(t, "after").style.bold);  // the group's end restores the style
    EXPECT_TRUE(runWith(t, "it").style.italic);
    EXPECT_FALSE(runWith(t, "up").style.italic);
    EXPECT_TRUE(runWith(t, "under").style.underline);
    EXPECT_FALSE(runWith(t, "no").style.underline);
    EXPECT_TRUE(runWith(t, "b1").style.bold);
    EXPECT_FALSE(runWith(t, "b0").style.bold);
    EXPECT_DOUBLE_EQ(runWith(t, "plain").style.pointSize, 12);
    EXPECT_DOUBLE_EQ(runWith(t, "big").style.pointSize, 20);  // half-points
    EXPECT_DOUBLE_EQ(runWith(t, "norm").style.pointSize, 12);
    // Text in one style stays one run.
    EXPECT_EQ(ReadRtf(R"({\rtf1 a{b}c})").paragraphs.at(0).runs.size(), 1u);
}

TEST(RtfReader, ColourTableAndTextColour) {
    // The ";" straight after \colortbl makes entry 0 empty, which means auto. Entry 3 gives only
    // green, so red and blue are 0, which makes 0x00FF00. \cf0 and \cf9, an index past the table,
    // both leave the text without a colour.
    StyledText t =
        ReadRtf(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green139\blue157;\green255;})"
                R"(auto \cf1 red \cf2 teal \cf3 green \cf0 back \cf9 beyond})");
    EXPECT_FALSE(runWith(t, "auto").style.color.has_value());
    EXPECT_EQ(runWith(t, "red").style.color, 0xFF0000u);
    EXPECT_EQ(runWith(t, "teal").style.color, 0x008B9Du);
    EXPECT_EQ(runWith(t, "green").style.color, 0x00FF00u);
    EXPECT_FALSE(runWith(t, "back").style.color.has_value());
    EXPECT_FALSE(runWith(t, "beyond").style.color.has_value());
    EXPECT_EQ(t.PlainText(), "auto red teal green back beyond");
}

TEST(RtfReader, Escapes) {
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1 caf\'e9})", "caf\u00e9"},
        {R"({\rtf1 \'80 \'93q\'94})", "\u20ac \u201cq\u201d"},  // the 1252 code page
        {R"({\rtf1 \'4})", ""},                                 // truncated hex
        {R"({\rtf1 \'zz})", "zz"},
        {R"({\rtf1 \u8364?5})", "\u20ac5"},        // one stand-in skipped
        {R"({\rtf1\uc2 \u8364 xy!})", "\u20ac!"},  // two skipped
        {R"({\rtf1\uc0 \u233 x})", "\u00e9x"},
        {R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},  // a surrogate pair
        {R"({\rtf1 \u-10179?x})", "\ufffdx"},            // a lone high surrogate
        {R"({\rtf1 \u8364\'80!})", "\u20ac!"},           // a hex escape is one stand-in
        {R"({\rtf1 {\u8364}x})", "\u20acx"},             // a group ends the stand-ins
        {R"({\rtf1 \\ \{ \} a\~b})", "\\ { } a\u00a0b"},
        {R"({\rtf1 \emdash\bullet\ldblquote\rdblquote})", "\u2014\u2022\u201c\u201d"},
        {R"({\rtf1 a\unknownword b\-c})", "abc"},
        {R"({\rtf1 x\bin3 {}\y})", "xy"},  // binary data is skipped whole
    };
    // Each case is read on its own; the source is printed with any failure.
    for (const auto& c : cases) EXPECT_EQ(ReadRtf(c.rtf).PlainText(), c.text) << c.rtf;
}

TEST(RtfReader, SkipsFontTablesAndOtherDestinations) {
    // Font tables, the stylesheet, info, \* destinations and pictures give no text. In a field the
    // instruction is skipped, but the result's " link" is kept.
    StyledText t =
        ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Helvetica;}{\f1 Times;}})"
                R"({\stylesheet{\s0 Normal;}}{\info{\title Secret}{\author Me}})"
                R"({\*\generator Some Writer;}{\*\unknown {nested} text}{\pict\pngblip 89504e47})"
                R"(\f0 Visible{\field{\*\fldinst HYPERLINK "x"}{\fldrslt  link}} end})");
    EXPECT_EQ(t.PlainText(), "Visible link end");
}

TEST(RtfReader, MalformedInputNeverFails) {
    using V = std::vector<std::string>;
    // An unterminated group keeps what it had read.
    StyledText open = ReadRtf(R"({\rtf1 {\b bold)");
    EXPECT_EQ(open.PlainText(), "bold");
    EXPECT_TRUE(runWith(open, "bold").style.bold);
    // Stray closing braces are dropped.
    EXPECT_EQ(ReadRtf("}}a}{b").PlainText(), "ab");
    // A stray closing brace does not undo the outer state, so once {\b a} closes, b is not bold.
    EXPECT_FALSE(runWith(ReadRtf(R"(}}{\b a}b)"), "b").style.bold);
    // Truncated escapes at the very end.
    for (const char* tail : {"\\", "\\'", "\\'a", "\\u", "\\uc", "\\bin", "\\bin99", "{\\*"})
        EXPECT_EQ(ReadRtf(std::string("ok") + tail).PlainText(), "ok") << tail;
    // Not RTF at all: the text is shown as it is.
    EXPECT_EQ(paragraphTexts(ReadRtf("just words")), V{"just words"});
    // Absurd parameters.
    StyledText big = ReadRtf(R"({\rtf1\fs99999999999999999 x\cf-5 y\u99999999 z\uc-3 w})");
    EXPECT_LE(runWith(big, "x").style.pointSize, 144);
    EXPECT_EQ(big.PlainText(), "xy\ufffdw");
}

TEST(RtfReader, DeepNestingKeepsTheOuterStyle) {
    // Each brace pair restores the style around it, so x takes the inner \b0 while y, back at the
    // outer level, is bold again.
    const int depth = 100000;
    std::string rtf =
        "{\\rtf1\\b " + std::string(depth, '{') + "\\b0 x" + std::string(depth, '}') + "y}";
    StyledText t = ReadRtf(rtf);
    EXPECT_EQ(t.PlainText(), "xy");
    EXPECT_FALSE(runWith(t, "x").style.bold);
    EXPECT_TRUE(runWith(t, "y").style.bold);
}

TEST(RtfReader, RandomBytesAreRead) {
    // A fixed seed gives the same 300 inputs on every run.
    std::mt19937 random(20240611);
    const std::string alphabet = "{}\\'*abcuz0123456789- ;\r\n";
    for (int round = 0; round < 300; ++round) {
        std::string junk;
        size_t length = random() % 400;
        for (size_t i = 0; i < length; ++i) {
            // About one byte in four is any of the 256 values; the rest come from an alphabet full
            // of RTF syntax, to reach the reader's control paths.
            junk += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                      : alphabet[random() % alphabet.size()];
        }
        StyledText t = ReadRtf(junk);
        // UTF-8 needs at most four bytes per character, so this limit checks the output grows only
        // in proportion to the input.
        EXPECT_LE(t.PlainText().size(), 4 * junk.size() + 4);
    }
}

}  // namespace
