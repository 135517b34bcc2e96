/*
 * Locale-free number conversion and file helpers: numbers go through std::to_chars and
 * std::from_chars, so "." is always the decimal point. ReadWholeFile takes a file whole,
 * ReadFileWithin stops one byte past a limit, writes go through AtomicFile, and the message
 * builders all end in FileProblem's "PATH: REASON" form.
 */
#include "platform/text/Text.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/files/AtomicFile.h"

namespace platform {

std::string Str(double value) {
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    // A failed conversion gives "0" rather than text from an unfilled buffer.
    if (ec != std::errc()) return "0";
    return std::string(buf.data(), end);
}

std::string Str(std::int64_t value) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), end);
}

double Val(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no sign of its own here, and reads only the leading number.
    double value = 0;
    auto rest = text.substr(i);
    // A digit or "." must follow the sign, which also keeps from_chars from taking "inf" or "nan";
    // "  -2.5x" skips two blanks, sets negative, and reads 2.5, giving -2.5.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return 0;
    auto [ptr, ec] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // An exponent too large, as in "1e999", gives 0 rather than infinity.
    if (ec == std::errc::result_out_of_range) return 0;
    if (ec != std::errc()) return 0;
    return negative ? -value : value;
}

std::int32_t SaturatingInt32(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are exact doubles, so the cast below only sees values inside the range, where it
    // truncates toward zero: -2.7 gives -2.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

double RatioOrZero(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            // Cleared because a moved-from string's content is unspecified.
            current.clear();
            // CRLF counts as one line end, so "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps
            // an empty middle line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
        }
    }
    // Empty input gives no lines; "\n" alone gives one empty line.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing path, a directory or a failed status all give nothing; the error_code overload
    // never throws.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

BoundedRead ReadFileWithin(const std::filesystem::path& path, std::uintmax_t largest) {
    namespace fs = std::filesystem;
    BoundedRead read;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Only a clear not-found is Missing; any other status failure leaves the type as none and
    // falls to Unreadable below.
    if (st.type() == fs::file_type::not_found) return read;
    read.status = BoundedReadStatus::Unreadable;
    if (!fs::is_regular_file(st)) return read;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return read;
    if (size > largest) {
        read.status = BoundedReadStatus::TooLarge;
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return read;
    // One byte more than allowed tells a file that grew since its size was taken.
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    std::string text;
    // Reads at most largest + 1 bytes: with largest 100 it asks for 101, so a 100-byte file ends
    // at end of file, while one grown to 150 stops at 101 and is TooLarge.
    while (in && text.size() <= largest) {
        const std::uintmax_t room = largest - text.size();
        const std::size_t want = room >= kBlock ? kBlock : static_cast<std::size_t>(room) + 1;
        const std::size_t had = text.size();
        text.resize(had + want);
        in.read(text.data() + had, static_cast<std::streamsize>(want));
        text.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    // A short final read sets eof and fail, which is the normal end; only bad() means a read
    // error.
    if (in.bad()) return read;
    if (text.size() > largest) {
        read.status = BoundedReadStatus::TooLarge;
        return read;
    }
    read.status = BoundedReadStatus::Read;
    read.text = std::move(text);
    return read;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::error_code* error) {
    AtomicFile file(path);
    // Commit runs only after a successful Write, through the short circuit of &&.
    const bool written = file.Write(data.data(), data.size()) && file.Commit();
    if (!written && error) *error = file.error();
    return written;
}

std::string FileProblem(const std::filesystem::path& file, std::error_code error) {
    return FileProblem(file, error.message());
}

std::string FileProblem(const std::filesystem::path& file, std::string_view reason) {
    return file.string() + ": " + std::string(reason);
}

bool HoldsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

std::string LineEndProblem(std::string_view path, std::string_view what) {
    constexpr std::string_view kLineFeedSign = "[line break]";
    constexpr std::string_view kCarriageReturnSign = "[carriage return]";
    std::string shown;
    for (const char c : path) {
        if (c == '\n')
            shown += kLineFeedSign;
        else if (c == '\r')
            shown += kCarriageReturnSign;
        else
            shown += c;
    }
    // CR and LF are replaced one by one, so a CRLF shows as "[carriage return][line break]".
    return FileProblem(shown,
                       "the path holds a line break, which " + std::string(what) + " cannot hold");
}

}  // namespace platform
