#pragma once
// One part of a drop on the main window (its files, or its media-library
// songs): the last file is loaded; when the drop came down over the playlist,
// the others become rows in order, and then the loaded song its own row,
// only when it did load. GUI thread.

#include <functional>
#include <vector>

#include "platform/files/FolderItem.h"

struct DropSteps {
    // Loads the file; true when it loaded.
    std::function<bool(const platform::FolderItem&)> load;
    // Appends the files as playlist rows, in order, without loading them.
    std::function<void(const std::vector<platform::FolderItem>&)> addRows;
    // Appends the loaded song as a playlist row.
    std::function<void()> addLoadedRow;
};

// Nothing happens for an empty list.
void runDropPart(const std::vector<platform::FolderItem>& files, bool overList,
                 const DropSteps& steps);
