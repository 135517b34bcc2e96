#pragma once
// MD5 digest of a file, read in chunks (songs can be video files of gigabytes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// Nothing when the file cannot be opened or read to its end.
std::optional<Md5Digest> Md5OfFile(const std::filesystem::path& path);
Md5Digest Md5OfBytes(std::string_view bytes);

}  // namespace platform
