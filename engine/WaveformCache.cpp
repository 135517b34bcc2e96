#include "engine/WaveformCache.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Trainer.h"

namespace wave {

platform::FolderItem cacheFolder() {
    platform::FolderItem support = platform::SupportFolder();
    support.CreateAsFolder();
    platform::FolderItem cache = support.Child("Cache");
    cache.CreateAsFolder();
    return cache;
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
