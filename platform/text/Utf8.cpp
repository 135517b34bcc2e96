/*
 * Encodes code points as UTF-8 in one to four bytes, the count chosen by range, and maps
 * Windows-1252 bytes to code points, using a table for 0x80 to 0x9F.
 */
#include "platform/text/Utf8.h"

namespace platform {

void AppendUtf8(std::string& out, char32_t c) {
    // The replacement comes first, so the branches below only see values they can encode.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 11 bits: U+00E9 gives 0xC0|0x03 and 0x80|0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t FromCp1252(unsigned char byte) {
    static constexpr char32_t k80to9F[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Every other byte, ASCII and 0xA0 to 0xFF, is its own code point.
    if (byte >= 0x80 && byte <= 0x9F) return k80to9F[byte - 0x80];
    return byte;
}

}  // namespace platform
