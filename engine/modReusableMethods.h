#pragma once
// Small file and text utilities: the bracket-key text readers, whole-file
// reading and writing, string reversal, Boolean/number conversions and the
// digest text of a song's hash key. None of them shows a message: a failure
// becomes an empty text, a given default or false.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/files/FolderItem.h"

namespace modReusableMethods {

using platform::FolderItem;

// Mac file codes that every file written as text carried on the old platform.
// Linux has no such codes; they are kept for the file types that name them.
inline constexpr const char* kMacCreator = "prac";
inline constexpr const char* kMacType = "pral";

// Bracket-key text taken apart in one pass: for every key, the value line
// after its last "[key]" line (keys without regard to ASCII case). A key line
// that is the last line has the empty value; a value line is never taken for
// a key line of its own key (it may be one of another key's).
class BracketKeyText {
  public:
    explicit BracketKeyText(std::string_view text);
    // The value of key; empty when the text has none.
    std::string value(const std::string& key) const;
    // As value, but defaultValue wherever that would be empty.
    std::string valueOr(const std::string& key, const std::string& defaultValue) const;

  private:
    std::unordered_map<std::string, std::string> values_;
};

// The value line after the last "[key]" line (case ignored); empty when the
// file is nil or missing, the key is absent, or on any error.
std::string loadFromIni(const FolderItem& f, const std::string& key);
// As loadFromIni, but defaultValue wherever that would be empty.
std::string loadFromIniDefault(const FolderItem& f, const std::string& key,
                               const std::string& defaultValue);

// f holds exactly text afterwards, or is untouched and the result is false
// (*error, when given, then says why).
bool stringToFile(const FolderItem& f, std::string_view text, std::error_code* error = nullptr);
// The whole content of f; empty when nil, missing or unreadable.
std::string fileToString(const FolderItem& f);

// The characters (not bytes) of s in reverse order.
std::string reverseString(const std::string& s);

inline std::int32_t boolToInt(bool b) { return b ? 1 : 0; }
inline bool intToBool(std::int32_t i) { return i != 0; }

// The MD5 digest text of the file's content (see ConvertToHex); empty for a
// nil, missing, folder or unreadable file. An unchanged file (same path, size
// and modification time) as last time is not read again.
std::string getMD5FileHash(const FolderItem& f);
// Hex digits of the bytes, two a byte except the very first byte, which gets
// no leading zero.
std::string ConvertToHex(std::string_view bytes);

// Forgets the remembered digest (for tests and after the cache is emptied).
void forgetHashMemo();

// The pieces of getMD5FileHash for a digest worked out on a worker thread:
// the remembered digest and the memo are the GUI thread's, the reading is
// any thread's.
struct FileDigest {
    std::string path;  // absolute
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    std::string digest;  // the digest text; empty when the file is unreadable
};
// The digest text remembered for f, when f is the file hashed last and is
// unchanged since (same path, size and modification time). GUI thread.
std::optional<std::string> rememberedMD5FileHash(const FolderItem& f);
// Reads f whole for its digest text, asking stillWanted between chunks;
// nothing once it says no. Touches no program state: any thread.
std::optional<FileDigest> readMD5FileHash(const FolderItem& f,
                                          const std::function<bool()>& stillWanted);
// Remembers a digest read by readMD5FileHash (one with text only). GUI thread.
void rememberMD5FileHash(const FileDigest& digest);

}  // namespace modReusableMethods
