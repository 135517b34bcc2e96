/*
 * Fills a QTextDocument with styled text: SetRtf reads RTF into StyledText for SetStyledText,
 * which clears the document and writes each paragraph as a block and each run with the character
 * format that formatOf builds.
 */
#include "platform/gui/StyledTextDocument.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/text/RtfReader.h"

namespace platform {

static QTextCharFormat formatOf(const TextStyle& style) {
    QTextCharFormat format;
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    format.setFontPointSize(style.pointSize);
    if (style.color) {
        // The colour is 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66 and blue 0x99; without a
        // colour the foreground stays unset.
        std::uint32_t c = *style.color;
        format.setForeground(QBrush(QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff)));
    }
    return format;
}

void SetStyledText(QTextDocument& document, const StyledText& text) {
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (size_t i = 0; i < text.paragraphs.size(); ++i) {
        // The first paragraph fills the block that clear() leaves, so n paragraphs make n blocks.
        if (i > 0) cursor.insertBlock();
        for (const auto& run : text.paragraphs[i].runs) {
            QString s = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
            // A newline inside a run breaks the line within the block instead of starting a new
            // paragraph.
            s.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
            cursor.insertText(s, formatOf(run.style));
        }
    }
    cursor.endEditBlock();
}

void SetRtf(QTextDocument& document, std::string_view rtf) {
    SetStyledText(document, ReadRtf(rtf));
}

}  // namespace platform
