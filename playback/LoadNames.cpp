#include "playback/LoadNames.h"

#include <cctype>

namespace {

constexpr std::string_view kLoopSuffix = ".practello";
constexpr std::string_view kPlaylistSuffix = ".prplaylist";

// The last suffix.size() characters of name, lower-cased, equal suffix (a
// shorter name is compared whole and never equals it).
bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

LoadKind loadKindOf(std::string_view fileName) {
    if (endsWithIgnoringCase(fileName, kLoopSuffix)) return LoadKind::LoopFile;
    if (endsWithIgnoringCase(fileName, kPlaylistSuffix)) return LoadKind::PlaylistFile;
    return LoadKind::Song;
}

std::string displayNameOf(std::string_view fileName) {
    if (loadKindOf(fileName) == LoadKind::LoopFile) fileName.remove_suffix(kLoopSuffix.size());
    return std::string(fileName);
}
