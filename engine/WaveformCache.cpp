#include "engine/WaveformCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Trainer.h"
#include "platform/files/AtomicFile.h"

namespace wave {

bool isCacheFileName(std::string_view name) {
    return name == "temp.aif" ||
           (name.size() == kHashKeyLength &&
            name.find_first_not_of("0123456789abcdef") == std::string_view::npos);
}

platform::FolderItem cacheFolder() {
    removeOldCacheFolder();
    platform::SupportFolder().CreateAsFolder();
    platform::FolderItem cache = platform::CacheFolder();
    cache.CreateAsFolder();
    return cache;
}

namespace {

// A picture of the cache as the program names it: the song's hash key, the
// PNG signature at its start.
bool isCachePicture(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name.size() != kHashKeyLength ||
        name.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    char start[sizeof kPngSignature - 1] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(start, sizeof start) && std::equal(start, start + sizeof start, kPngSignature);
}

}  // namespace

void removeOldCacheFolder() {
    namespace fs = std::filesystem;
    // Once a run for each support folder (tests change it).
    static fs::path done;
    const fs::path old = platform::SupportFolder().Child("Cache").path();
    if (old == done) return;
    done = old;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(old, error))) return;  // none, or a link
    platform::RemoveLeftoverTemporaries(old, isCacheFileName);
    std::vector<fs::path> ours;
    for (fs::directory_iterator it(old, error), end; !error && it != end; it.increment(error)) {
        std::error_code e;
        if (it->symlink_status(e).type() != fs::file_type::regular) continue;
        if (it->path().filename() == "temp.aif" || isCachePicture(it->path()))
            ours.push_back(it->path());
    }
    for (const fs::path& file : ours) fs::remove(file, error);
    fs::remove(old, error);  // only when nothing else is left in it
}

void installIncompletePicture(platform::PicturePtr picture) {
    Trainer::picWaveForm = std::move(picture);
    completePictureKey.clear();
}

namespace {

// Every picture written to the cache carries this mark (a PNG text entry).
// The number is raised whenever a build draws songs differently: a picture
// without the mark, or with an older number, is built again rather than shown.
constexpr const char* kFormatKey = "Waveform";
constexpr const char* kFormat = "3";

// The cache file of key drawn scaled into a new picture of the view's size;
// nothing when there is no such file or it is no picture.
platform::PicturePtr readCached(const std::string& key, int width, int height) {
    platform::FolderItem file = cacheFolder().Child(key);
    if (!file.Exists()) return nullptr;
    platform::PicturePtr stored = platform::Picture::Open(file.AbsolutePath());
    if (!stored || stored->Width() < 1 || stored->Height() < 1) return nullptr;
    if (stored->image().text(kFormatKey) != QLatin1String(kFormat)) return nullptr;
    auto scaled = std::make_shared<platform::Picture>(width, height);
    scaled->graphics()->DrawPicture(*stored, 0, 0, width, height);
    return scaled;
}

}  // namespace

void checkHash(const std::string& key, int viewWidth, int viewHeight) {
    if (key.empty()) {
        Trainer::boolUseCachePic = false;
    } else if (key == Trainer::strLastFileHash && key == completePictureKey &&
               Trainer::picWaveForm) {
        Trainer::boolUseCachePic = true;
    } else if (platform::PicturePtr cached = readCached(key, viewWidth, viewHeight)) {
        Trainer::picWaveForm = cached;
        completePictureKey = key;
        Trainer::boolUseCachePic = true;
    } else {
        Trainer::boolUseCachePic = false;
    }
    Trainer::strLastFileHash = key;
}

void saveCachePicture(const platform::PicturePtr& pic, const std::string& key, bool useWave) {
    platform::FolderItem folder = cacheFolder();
    if (key.empty() || !pic) return;
    if (useWave) {
        platform::Picture marked(pic->image());
        marked.image().setText(kFormatKey, kFormat);
        marked.SavePng(folder.Child(key).AbsolutePath());
    }
    auto copy = std::make_shared<platform::Picture>(pic->Width(), pic->Height());
    copy->graphics()->DrawPicture(*pic, 0, 0);
    Trainer::picWaveForm = copy;
    completePictureKey = key;
}

platform::FolderItem realCacheFolder() {
    platform::FolderItem cache = cacheFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(cache.path(), error)))
        return {};
    return cache;
}

bool emptyWaveformCache() {
    namespace fs = std::filesystem;
    platform::FolderItem cache = realCacheFolder();
    if (!cache) return false;
    // The names first, then the deletions, so that no deletion disturbs the walk.
    std::vector<fs::path> items;
    std::error_code error;
    for (fs::directory_iterator it(cache.path(), error), end; !error && it != end;
         it.increment(error))
        items.push_back(it->path());
    bool allGone = !error;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        std::error_code e;
        if (fs::is_directory(fs::symlink_status(*item, e))) continue;  // never recursive
        // remove() takes a link itself away, not what it points to.
        if (!fs::remove(*item, e) && fs::exists(fs::symlink_status(*item, e))) allGone = false;
    }
    return allGone;
}

}  // namespace wave
