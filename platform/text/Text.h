#pragma once
// Locale-independent text helpers: numbers to text and back, line splitting,
// and whole-file reading and atomic writing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// The shortest text that reads back as the same value, always with "." as the
// decimal point whatever the locale ("0.9", "1", "-2.5", "1e+21").
std::string Str(double value);
std::string Str(std::int64_t value);
inline std::string Str(int value) { return Str(static_cast<std::int64_t>(value)); }

// The number at the start of the text: leading blanks and one sign are taken,
// then digits with an optional fraction and exponent. "" and junk give 0.
double Val(std::string_view text);

// A Double as an Int32: the fraction dropped (toward zero), values beyond the
// Int32 range held at its ends, NaN as 0.
std::int32_t SaturatingInt32(double value);

// part / whole, or 0 when whole is 0 or less (a song without a length).
double RatioOrZero(double part, double whole);

// Splits text into lines at CR, LF or CRLF. A final line end does not start an
// extra empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The line end this program writes.
inline constexpr std::string_view kLineEnd = "\n";

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// A file read whole only while it holds at most `largest` bytes: a larger one
// is never read beyond that (also one that grows while it is read), so what
// a read costs is bounded whatever the file.
enum class BoundedReadStatus {
    Read,        // text holds the whole file
    Missing,     // nothing at the path
    TooLarge,    // more than `largest` bytes
    Unreadable,  // no regular file, or it could not be opened or read
};
struct BoundedRead {
    BoundedReadStatus status = BoundedReadStatus::Missing;
    std::string text;
};
BoundedRead ReadFileWithin(const std::filesystem::path& path, std::uintmax_t largest);

// Writes data to path through an AtomicFile (platform/files/AtomicFile.h), so
// the file holds either its old content or exactly data, a link at path stays
// a link, and a write cut short leaves no file behind. False on any failure,
// the old file untouched; *error (when given) then says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         std::error_code* error = nullptr);

// The line of a message that names a file and what went wrong with it:
// "PATH: REASON", the reason as the system words an error.
std::string FileProblem(const std::filesystem::path& file, std::error_code error);
std::string FileProblem(const std::filesystem::path& file, std::string_view reason);

// True when text holds a line end (CR or LF): a file of lines (a loop file, a
// playlist file) would read it as the end of the value and the start of the
// next one.
bool HoldsLineEnd(std::string_view text);

// The line of a message naming a path that a file of lines (what, as "a loop
// file") cannot hold because it holds a line end: "PATH: the path holds a
// line break, which WHAT cannot hold", PATH kept on one line with each line
// end shown in words that any font draws ("[line break]" for LF,
// "[carriage return]" for CR; the Unicode signs for them are missing from
// the usual fonts and come out as empty boxes).
std::string LineEndProblem(std::string_view path, std::string_view what);

}  // namespace platform
