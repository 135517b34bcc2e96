#pragma once
// Loading skin pictures by name from the resources folder: each picture is
// read on first use and kept for the rest of the run; a picture that could
// not be read is tried again at the next call. A button picture with a mask
// gets the mask picture drawn into its mask once, right after it is read.

#include <map>
#include <string>

#include "platform/gui/Picture.h"

struct SkinPictureInfo {
    const char* name;  // the function that returns the picture
    const char* file;  // in the resources folder
    const char* mask;  // the skin picture drawn into its mask; null: none
};

// The 60 skin pictures by name.
const SkinPictureInfo* FindSkinPicture(const std::string& name);
const std::map<std::string, SkinPictureInfo>& SkinPictureTable();

// The picture of the named skin picture, loaded on first use; nothing while
// its file is missing or unreadable. std::invalid_argument for a name that is
// no skin picture.
platform::PicturePtr LoadSkinPicture(const std::string& name);

// Drops every kept picture, so that the next calls read the files again.
// Only for tests: the program keeps its pictures for the whole run.
void ForgetSkinPicturesForTesting();
