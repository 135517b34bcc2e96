#include "playback/MediaLibraryDrop.h"

#include <QString>
#include <QUrl>

namespace {

constexpr std::string_view kMarker = "<key>Location</key><string>";
constexpr std::string_view kOpen = "<string>";
constexpr std::string_view kClose = "</string>";
constexpr std::string_view kAmpersand = "&#38;";

// The entry's text with every "&#38;" read as "&", in one pass.
std::string decodeAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t found = text.find(kAmpersand, at);
        out.append(text.substr(at, found - at));
        if (found == std::string_view::npos) break;
        out += '&';
        at = found + kAmpersand.size();
    }
    return out;
}

// The local path of a file URL ("file:///a/b.mp3", "file://localhost/a/b.mp3"),
// percent escapes decoded; empty for anything else.
std::string localPathOf(const std::string& location) {
    const QUrl url(QString::fromStdString(location));
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) return {};
    return path.toStdString();
}

}  // namespace

// One pass: each search starts where the last one of its kind ended, and an
// entry's text is looked at once.
std::vector<std::string> mediaLibraryLocations(std::string_view data) {
    std::vector<std::string> paths;
    std::size_t close = 0;  // the first "</string>" at or after close's search start
    bool closeFound = false;
    for (std::size_t marker = data.find(kMarker); marker != std::string_view::npos;) {
        const std::size_t start = marker + kMarker.size();
        if (!closeFound || close < start) {
            close = data.find(kClose, start);
            closeFound = true;
        }
        if (close == std::string_view::npos) break;  // no entry after this one can close either
        const std::size_t next = data.find(kMarker, start);
        // An entry that runs into the next one is no location: the next one
        // is taken instead.
        if (next < close) {
            marker = next;
            continue;
        }
        std::string path = localPathOf(decodeAmpersands(data.substr(start, close - start)));
        if (!path.empty()) paths.push_back(std::move(path));
        marker = next;
    }
    return paths;
}
