#pragma once
// The waveform cache: the finished waveform of every song analysed, one PNG
// file per song named by its hash key, in the user's cache folder
// ($XDG_CACHE_HOME/practello), which backups skip and cleaners may empty. A
// song opened again shows its waveform at once.
// GUI thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/FolderItem.h"
#include "platform/gui/Picture.h"

namespace wave {

// A song's hash key, the name of its cache file: the first 31 characters of
// the digest text of its content.
inline constexpr std::size_t kHashKeyLength = 31;

// Whether name is one the program gives a file of the cache folder (a hash
// key, or an older version's export fallback "temp.aif"): what an older
// version's cut-short write of it left is swept at start-up.
bool isCacheFileName(std::string_view name);

// The cache folder (platform::CacheFolder), created with its parents when
// missing, as is the support folder. The first call of a run also removes the
// folder earlier versions kept the cache in (removeOldCacheFolder).
platform::FolderItem cacheFolder();

// Removes the folder "Cache" of the support folder, where earlier versions
// kept the cache: the cache pictures in it (regular files named by a hash key
// holding a PNG), "temp.aif" and what cut-short writes left there, then the
// folder when that left it empty. A link is never followed nor removed, and
// any other file stays, with the folder. Runs once a run for each support
// folder; cacheFolder calls it.
void removeOldCacheFolder();

// The key whose complete waveform Trainer::picWaveForm holds; empty when it
// holds a placeholder or another picture that must not stand for a song.
inline std::string completePictureKey;

// Installs a placeholder (or any picture that is not a complete waveform) as
// Trainer::picWaveForm, so that no later load takes it for a song's waveform.
void installIncompletePicture(platform::PicturePtr picture);

// The lookup (frmMain.checkHash): sets Trainer::boolUseCachePic, and
// Trainer::picWaveForm on a hit, for the song with hash key `key`. The
// picture kept in memory stands for the song only while it is the complete
// waveform of that very key; otherwise the cache file is read and drawn
// scaled into a picture of the view's size. A file that is no picture, or a
// picture drawn by an older version of the waveform (it lacks the current
// format mark), is a miss. Trainer::strLastFileHash becomes key in every case.
void checkHash(const std::string& key, int viewWidth = 418, int viewHeight = 44);

// The writer (WaveformCanvas.saveCachePicture): saves pic, with the current
// format mark, under key when key is not empty and useWave is true; then
// Trainer::picWaveForm becomes a copy of pic, the complete waveform of key.
void saveCachePicture(const platform::PicturePtr& pic, const std::string& key, bool useWave);

// The cache folder (created when missing) when it is a real folder; nil when
// it is a link or no folder.
platform::FolderItem realCacheFolder();

// Deletes every file directly in the cache folder (the preferences window's
// "Clear Waveform Cache"). A link inside is removed itself, never followed;
// subfolders and their content stay. When the cache folder is not a real
// folder nothing is deleted. False when it is not a real folder or some file
// could not be deleted.
bool emptyWaveformCache();

}  // namespace wave
