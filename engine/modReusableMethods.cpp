/*
 * Implements the bracket-key parser and the file readers built on it, file writing, UTF-8-aware
 * reversal, hex digest text and a one-entry digest memo. loadFromIni and loadFromIniDefault parse
 * the whole file again on each call. getMD5FileHash tries the memo, otherwise hashes the file and
 * stores the result. For a worker thread the same steps are split into rememberedMD5FileHash and
 * readMD5FileHash, followed by rememberMD5FileHash back on the GUI thread.
 */
#include "engine/modReusableMethods.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Trainer.h"
#include "platform/files/Md5.h"
#include "platform/text/Text.h"

namespace modReusableMethods {

static std::string asciiLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

BracketKeyText::BracketKeyText(std::string_view text) {
    // The key whose "[key]" line came last, awaiting its value line.
    std::optional<std::string> awaiting;
    auto takeLine = [&](std::string_view line) {
        // Example: lines "[a]", "[a]", "x" give a the value "[a]". The second line is a's value
        // and does not start a new wait for a, so "x" belongs to no key. With "[a]", "[b]", "y", a
        // gets "[b]" and b gets "y".
        std::optional<std::string> valueOf;  // the key this line is the value of
        if (awaiting) {
            values_[*awaiting] = std::string(line);
            // Moving out of the optional leaves awaiting engaged with a moved-from string, hence
            // the reset.
            valueOf = std::move(awaiting);
            awaiting.reset();
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string key = asciiLower(std::string(line.substr(1, line.size() - 2)));
            // When valueOf is empty, the comparison is true, so any bracket line starts a wait.
            if (key != valueOf) awaiting = std::move(key);
        }
    };
    // Lines as platform::SplitLines cuts them: at CR, LF or CRLF, with no
    // empty line after a final line end.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        takeLine(text.substr(start, i - start));
        // CRLF is one line end, so no empty line is taken between CR and LF.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a line end is still taken.
    if (start < text.size()) takeLine(text.substr(start));
    // The empty value also replaces any value the key got from an earlier "[key]" line.
    if (awaiting) values_[*awaiting] = std::string();
}

std::string BracketKeyText::value(const std::string& key) const {
    const auto found = values_.find(asciiLower(key));
    return found == values_.end() ? std::string() : found->second;
}

std::string BracketKeyText::valueOr(const std::string& key, const std::string& defaultValue) const {
    std::string v = value(key);
    // A missing key and a key stored with an empty value both give defaultValue.
    return v.empty() ? defaultValue : v;
}

// Reads the value of key; nothing when the file cannot be read.
static std::optional<std::string> readKey(const FolderItem& f, const std::string& key) {
    // A nil or missing file gives an empty text rather than nothing, so both callers get the empty
    // result either way.
    if (f.isNil() || !f.Exists()) return std::string();
    auto text = platform::ReadWholeFile(f.path());
    if (!text) return std::nullopt;
    return BracketKeyText(*text).value(key);
}

std::string loadFromIni(const FolderItem& f, const std::string& key) {
    return readKey(f, key).value_or(std::string());
}

std::string loadFromIniDefault(const FolderItem& f, const std::string& key,
                               const std::string& defaultValue) {
    std::string value = readKey(f, key).value_or(std::string());
    return value.empty() ? defaultValue : value;
}

bool stringToFile(const FolderItem& f, std::string_view text, std::error_code* error) {
    if (f.isNil()) {
        // A nil file is refused before the file system is touched.
        if (error) *error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    return platform::WriteFileAtomically(f.path(), text, error);
}

std::string fileToString(const FolderItem& f) {
    if (f.isNil() || !f.Exists()) return {};
    return platform::ReadWholeFile(f.path()).value_or(std::string());
}

std::string reverseString(const std::string& s) {
    // Split into UTF-8 characters (a lead byte and its continuation bytes).
    std::vector<std::string_view> chars;
    size_t start = 0;
    // Scanning starts at 1, so the first byte always begins a character, and each byte whose top
    // bits are not 10 closes the one before it. For "aé" (61 C3 A9) the cuts fall at 1 and 3,
    // giving "a" and "é", and the result is "éa". An empty s gives no characters and an empty
    // result.
    for (size_t i = 1; i <= s.size(); ++i) {
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            chars.emplace_back(s.data() + start, i - start);
            start = i;
        }
    }
    std::string out;
    out.reserve(s.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out.append(*it);
    return out;
}

std::string ConvertToHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned v = static_cast<unsigned char>(bytes[i]);
        // Bytes 05 AB give "5ab", a lone 00 gives "0", and no bytes give "".
        if (v >= 16 || i != 0) out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return out;
}

namespace {
// The file last hashed and its digest text, kept together so that a changed
// file is hashed again and a failed read never pairs a path with another
// file's key.
FileDigest memo;

bool hashable(const FolderItem& f) { return !f.isNil() && f.Exists() && !f.Directory(); }
}  // namespace

void forgetHashMemo() { memo = FileDigest(); }

std::optional<std::string> rememberedMD5FileHash(const FolderItem& f) {
    // An empty memo path means nothing is remembered, either at start or after forgetHashMemo.
    if (memo.path.empty() || !hashable(f)) return std::nullopt;
    if (f.AbsolutePath() != memo.path || f.Length() != memo.size ||
        f.ModificationTime() != memo.modified)
        return std::nullopt;
    return memo.digest;
}

std::optional<FileDigest> readMD5FileHash(const FolderItem& f,
                                          const std::function<bool()>& stillWanted) {
    FileDigest read;
    // An unhashable file gives a FileDigest with empty text rather than nothing.
    // rememberMD5FileHash then ignores it.
    if (!hashable(f)) return read;
    // Path, size and time are taken before the read, the same fields rememberedMD5FileHash
    // compares later.
    read.path = f.AbsolutePath();
    read.size = f.Length();
    read.modified = f.ModificationTime();
    bool cancelled = false;
    // The flag tells a cancelled read (nothing) apart from a failed one (empty digest text).
    auto digest = platform::Md5OfFile(f.path(), [&] {
        cancelled = !stillWanted();
        return !cancelled;
    });
    if (cancelled) return std::nullopt;
    if (digest) {
        read.digest = ConvertToHex(
            std::string_view(reinterpret_cast<const char*>(digest->data()), digest->size()));
    }
    return read;
}

void rememberMD5FileHash(const FileDigest& digest) {
    // A failed read leaves the earlier memo in place.
    if (digest.digest.empty()) return;
    memo = digest;
    Trainer::strLastFilePath = digest.path;
}

std::string getMD5FileHash(const FolderItem& f) {
    if (auto remembered = rememberedMD5FileHash(f)) return *remembered;
    // stillWanted always says yes, so the read is never cancelled.
    const std::optional<FileDigest> read = readMD5FileHash(f, [] { return true; });
    if (!read) return {};
    rememberMD5FileHash(*read);
    return read->digest;
}

}  // namespace modReusableMethods
