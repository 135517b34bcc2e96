#pragma once
// MD5 digest of a file, read in chunks (songs can be video files of gigabytes).
// Any thread: the functions touch nothing but their arguments.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// Nothing when the file cannot be opened or read to its end.
std::optional<Md5Digest> Md5OfFile(const std::filesystem::path& path);
// The same, asking stillWanted before every chunk (1 MB): nothing as soon as
// it says no.
std::optional<Md5Digest> Md5OfFile(const std::filesystem::path& path,
                                   const std::function<bool()>& stillWanted);
Md5Digest Md5OfBytes(std::string_view bytes);

}  // namespace platform
