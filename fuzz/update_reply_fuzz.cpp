// Fuzz target: the body of the update check's reply. The text shown for it
// is valid UTF-8 of at most kShownReplyChars characters, with LF its only
// line end and no other control character, and it reads back unchanged. A
// byte-order mark at the start is dropped, one and only one: a body without
// one shows the same with one put in front.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows/VersionFileRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray kMark("\xEF\xBB\xBF");
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string shown = replyText(body);
    const QByteArrayView bytes(shown.data(), static_cast<qsizetype>(shown.size()));
    const QString text = decodeReplyUtf8(bytes, /*dropMark=*/false);
    if (text.toUtf8() != bytes || text.size() > kShownReplyChars) std::abort();
    for (const QChar c : text) {
        if (c != u'\n' && c.category() == QChar::Other_Control) std::abort();
    }
    if (!body.startsWith(kMark) && replyText(kMark + body) != shown) std::abort();
    return 0;
}
