#pragma once
// Styled text into a Qt text document, for the text areas that show styled
// (RTF) text.

#include <string_view>

#include "platform/text/StyledText.h"

class QTextDocument;

namespace platform {

// Replaces the document's content with the styled text: one block per
// paragraph, one character format per run.
void SetStyledText(QTextDocument& document, const StyledText& text);

// Reads RTF (see RtfReader.h) into the document; junk gives what could be read.
void SetRtf(QTextDocument& document, std::string_view rtf);

}  // namespace platform
