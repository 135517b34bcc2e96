/*
 * Flattens styled text to plain UTF-8 by dropping every style: runs are joined per paragraph, and
 * paragraphs are joined by single newlines with none at the end.
 */
#include "platform/text/StyledText.h"

namespace platform {

std::string StyledParagraph::Text() const {
    std::string out;
    for (const auto& run : runs) out += run.text;
    return out;
}

std::string StyledText::PlainText() const {
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        out += paragraphs[i].Text();
    }
    return out;
}

}  // namespace platform
