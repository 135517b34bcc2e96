#pragma once
// A reader for the part of RTF that styled help text uses: groups, bold,
// italic, underline, font size, the colour table and text colour, paragraphs,
// line breaks, tabs and the \'hh and \uN escapes. Font tables, style sheets,
// document info, pictures and {\* ...} destinations are skipped; every other
// control word is ignored.
//
// Any input is accepted: an unterminated group ends with the text, a stray
// closing brace is dropped, a truncated escape is ignored.

#include <string_view>

#include "platform/text/StyledText.h"

namespace platform {

StyledText ReadRtf(std::string_view rtf);

}  // namespace platform
