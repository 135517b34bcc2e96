/*
 * Checks that SetRtf replaces a QTextDocument's text with the paragraphs and character formats of
 * an RTF string, and that empty or malformed RTF leaves the document empty. Each test first makes
 * sure a Qt application exists and puts plain text in, so that leftover content would show.
 * Paragraphs are checked through the first and last blocks, and formats one character at a time
 * through formatAt.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/gui/StyledTextDocument.h"
#include "tests/support/QtTestApp.h"

namespace {

// The character format of the character at pos.
QTextCharFormat formatAt(QTextDocument& doc, int pos) {
    QTextCursor c(&doc);
    // For pos 0 the cursor sits after "T", so the format read is that of the title's first letter.
    c.setPosition(pos + 1);  // a cursor reports the format of the character before it
    return c.charFormat();
}

TEST(StyledTextDocument, RtfBecomesBlocksAndFormats) {
    testsupport::ensureQtApp();  // text documents measure fonts
    QTextDocument doc;
    doc.setPlainText("old content");
    // \par ends a block and \line stays inside it as a line separator, giving two blocks; \cf1
    // picks the second colour table entry, because the first is empty.
    platform::SetRtf(doc,
                     R"({\rtf1{\colortbl;\red0\green139\blue157;})"
                     R"({\b\fs32 Title}\par plain {\i it} {\ul u} {\cf1 teal}\line next\par})");
    ASSERT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.firstBlock().text(), "Title");
    QString second = doc.lastBlock().text();
    EXPECT_EQ(second, QString("plain it u teal") + QChar(QChar::LineSeparator) + "next");

    QTextCharFormat title = formatAt(doc, 0);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    // \fs counts half-points, so \fs32 is a 16-point font.
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 16);
    const int start = doc.lastBlock().position();
    QTextCharFormat plain = formatAt(doc, start);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_TRUE(formatAt(doc, start + static_cast<int>(second.indexOf("it"))).fontItalic());
    EXPECT_TRUE(formatAt(doc, start + static_cast<int>(second.indexOf("u "))).fontUnderline());
    QTextCharFormat teal = formatAt(doc, start + static_cast<int>(second.indexOf("teal")));
    EXPECT_EQ(teal.foreground().color(), QColor(0x00, 0x8B, 0x9D));
    // Only \cf gives text a colour; unformatted text has no foreground set at all.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
}

TEST(StyledTextDocument, EmptyAndJunkGiveAnEmptyOrPlainDocument) {
    testsupport::ensureQtApp();  // text documents measure fonts
    QTextDocument doc;
    doc.setPlainText("old");
    platform::SetRtf(doc, "");
    EXPECT_TRUE(doc.isEmpty());
    // Unbalanced closing braces and an escape cut off at the end must still clear "old".
    platform::SetRtf(doc, "}}{\\'");
    EXPECT_TRUE(doc.isEmpty());
}

}  // namespace
