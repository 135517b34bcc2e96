#pragma once
// Appending code points to UTF-8 text, and the Windows-1252 code page that
// RTF's \'hh escapes use.

#include <string>

namespace platform {

// Appends one code point; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// The code point of a Windows-1252 byte (0x80 to 0x9F are the typographic
// signs; the bytes the code page leaves empty give U+FFFD).
char32_t FromCp1252(unsigned char byte);

}  // namespace platform
