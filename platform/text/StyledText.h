#pragma once
// Text with character styles, as paragraphs of runs: what the RTF reader
// produces and the help window's text area shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pointSize = 12;
    std::optional<std::uint32_t> color;  // 0xRRGGBB; none: the area's own text colour

    bool operator==(const TextStyle&) const = default;
};

// A piece of text in one style. UTF-8; "\n" is a line break within the
// paragraph and "\t" a tab.
struct TextRun {
    std::string text;
    TextStyle style;
};

struct StyledParagraph {
    std::vector<TextRun> runs;
    std::string Text() const;  // the runs' texts joined
};

struct StyledText {
    std::vector<StyledParagraph> paragraphs;
    // Every paragraph's text, paragraphs separated by "\n".
    std::string PlainText() const;
};

}  // namespace platform
