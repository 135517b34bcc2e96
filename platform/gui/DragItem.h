#pragma once
// What was dropped on a window: the dropped files one after another
// (FolderItemAvailable, FolderItem, NextItem) and data of named types
// (PrivateMacData), read from the drop's MIME data.

#include <string>
#include <vector>

#include "platform/files/FolderItem.h"

class QMimeData;

namespace platform {

class DragItem {
  public:
    DragItem() = default;
    // The local files of the drop's URLs, in the drag's order, and the data
    // of every format it carries.
    explicit DragItem(const QMimeData& data);
    DragItem(std::vector<platform::FolderItem> files,
             std::vector<std::pair<std::string, std::string>> data);

    bool FolderItemAvailable() const { return current_ < files_.size(); }
    // The current file; nil when there is none.
    platform::FolderItem FolderItem() const;
    // Moves to the next dropped file; false when there is none.
    bool NextItem();
    // The data the drop carries under the type (a MIME type); empty when none.
    std::string PrivateMacData(const std::string& type) const;

    // Where the drop came down, in the window's content coordinates.
    int DropLeft = 0;
    int DropTop = 0;

  private:
    std::vector<platform::FolderItem> files_;
    std::vector<std::pair<std::string, std::string>> data_;
    std::size_t current_ = 0;
};

}  // namespace platform
