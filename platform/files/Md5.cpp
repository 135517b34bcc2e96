/*
 * Hashes with Qt's QCryptographicHash. Files stream through one 1 MiB buffer, with stillWanted
 * asked before each read. Both the file and the byte functions end in toDigest, which copies Qt's
 * result into the fixed 16-byte array.
 */
#include "platform/files/Md5.h"

#include <QCryptographicHash>
#include <fstream>
#include <vector>

namespace platform {

namespace {
// Read at once between two questions whether the digest is still wanted:
// about a millisecond from the page cache, tens from a slow disk.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
}  // namespace

static Md5Digest toDigest(const QByteArray& result) {
    Md5Digest d{};
    // An MD5 result has 16 bytes; the bound on result.size() only guards the copy, and any byte
    // not copied stays zero.
    for (size_t i = 0; i < d.size() && static_cast<qsizetype>(i) < result.size(); ++i)
        d[i] = static_cast<std::uint8_t>(result[static_cast<qsizetype>(i)]);
    return d;
}

std::optional<Md5Digest> Md5OfFile(const std::filesystem::path& path) {
    return Md5OfFile(path, [] { return true; });
}

std::optional<Md5Digest> Md5OfFile(const std::filesystem::path& path,
                                   const std::function<bool()>& stillWanted) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::vector<char> chunk(kChunkBytes);
    while (in) {
        if (!stillWanted()) return std::nullopt;
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::streamsize got = in.gcount();
        if (got > 0) hash.addData(QByteArrayView(chunk.data(), got));
    }
    // The loop ends at end of file or on a failure. Only bad() marks a read error, since the last
    // short read also sets failbit.
    if (in.bad()) return std::nullopt;
    return toDigest(hash.result());
}

Md5Digest Md5OfBytes(std::string_view bytes) {
    return toDigest(
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Md5));
}

}  // namespace platform
