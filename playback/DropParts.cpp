/*
 * Runs one drop part through the caller's steps; the rows leave out the loaded last file
 * (files.end() - 1).
 */
#include "playback/DropParts.h"

void runDropPart(const std::vector<platform::FolderItem>& files, bool overList,
                 const DropSteps& steps) {
    if (files.empty()) return;
    const bool loaded = steps.load(files.back());
    if (!overList) return;
    if (files.size() > 1) steps.addRows({files.begin(), files.end() - 1});
    if (loaded) steps.addLoadedRow();
}
