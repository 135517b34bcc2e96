#pragma once
// A temporary resources folder: while one lives, PRACTELLO_RESOURCES points
// at it, and the skin pictures that the program kept so far are forgotten
// when it is made and when it goes, so each test reads its own pictures.

#include <filesystem>
#include <set>
#include <string>

#include "platform/gui/Picture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class TempResources {
  public:
    TempResources();
    ~TempResources();
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    std::filesystem::path path() const;
    // Writes the picture as PNG, or as JPEG when the name ends ".jpg".
    void WritePicture(const std::string& file, const platform::Picture& picture);
    void Remove(const std::string& file);

    // Writes every skin picture at the size its controls show it, each filled
    // with its own colour (ColourOf), the two masks white (fully opaque);
    // leaves out the pictures named in except.
    void WriteAllSkinPictures(const std::set<std::string>& except = {});
    static platform::Color ColourOf(const std::string& pictureName);

  private:
    TempFolder dir_;
    ScopedEnv env_;
};

}  // namespace testsupport
