// Fuzz target: the body of the update check's reply. The text shown for it
// is valid UTF-8 of at most kShownReplyChars characters, with LF its only
// line end and no other control character.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows/VersionFileRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string shown = replyText(body);
    const QString text = QString::fromStdString(shown);
    if (text.toStdString() != shown || text.size() > kShownReplyChars) std::abort();
    for (const QChar c : text) {
        if (c != u'\n' && c.category() == QChar::Other_Control) std::abort();
    }
    return 0;
}
