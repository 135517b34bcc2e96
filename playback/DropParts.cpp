#include "playback/DropParts.h"

void runDropPart(const std::vector<platform::FolderItem>& files, bool overList,
                 const DropSteps& steps) {
    if (files.empty()) return;
    const bool loaded = steps.load(files.back());
    if (!overList) return;
    for (std::size_t i = 0; i + 1 < files.size(); ++i) steps.addRow(files[i]);
    if (loaded) steps.addLoadedRow();
}
