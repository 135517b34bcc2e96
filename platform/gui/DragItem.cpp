/*
 * Fills a DragItem from a drop's MIME data or from given lists, then steps one cursor through the
 * files and looks data up by format.
 */
#include "platform/gui/DragItem.h"

#include <QMimeData>
#include <QUrl>

namespace platform {

DragItem::DragItem(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files_.emplace_back(url.toLocalFile().toStdString());
    for (const QString& format : data.formats()) {
        QByteArray bytes = data.data(format);
        data_.emplace_back(format.toStdString(), std::string(bytes.constData(), bytes.size()));
    }
}

DragItem::DragItem(std::vector<platform::FolderItem> files,
                   std::vector<std::pair<std::string, std::string>> data)
    : files_(std::move(files)), data_(std::move(data)) {}

platform::FolderItem DragItem::FolderItem() const {
    return FolderItemAvailable() ? files_[current_] : platform::FolderItem();
}

// At the last file the cursor stays put, so FolderItem keeps returning that file; with no files it
// stays at 0 and FolderItemAvailable is false.
bool DragItem::NextItem() {
    if (current_ + 1 >= files_.size()) return false;
    ++current_;
    return true;
}

std::string DragItem::PrivateMacData(const std::string& type) const {
    // The first entry whose format matches exactly, case included, wins.
    for (const auto& [format, bytes] : data_)
        if (format == type) return bytes;
    return {};
}

}  // namespace platform
