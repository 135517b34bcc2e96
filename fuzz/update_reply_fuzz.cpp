// Fuzz target: the body of the update check's reply. A version taken from it
// is digits and dots only, and reads back as itself.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows/VersionFileRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<std::string> version = versionOnFirstLine(body);
    if (!version) return 0;
    if (version->empty() || version->find_first_not_of("0123456789.") != std::string::npos) {
        std::abort();
    }
    if (versionOnFirstLine(QByteArray::fromStdString(*version)) != version) std::abort();
    return 0;
}
