/*
 * The constructor points PRACTELLO_RESOURCES at a fresh TempFolder and forgets the skin pictures
 * kept so far; the destructor forgets them again. WriteAllSkinPictures writes one solid-coloured
 * picture for each entry of the skin picture table, at the size sizeOf gives. ColourOf lets a test
 * recompute each picture's colour to tell which file a control drew.
 */
#include "tests/support/TempResources.h"

#include <functional>

#include "mainwindow/SkinPictureStore.h"

namespace testsupport {

namespace {

struct PictureSize {
    int width, height;
};

// The size at which the controls show each group of skin pictures.
PictureSize sizeOf(const std::string& name) {
    // Tests for a prefix: rfind from position 0 can only match at the start.
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    // Exact names come first, and longer prefixes come before shorter ones, since "Button" also
    // matches "ButtonSm…". So "ButtonSmPlay" gets 31 × 33, not 48 × 49; playlistREV and
    // playlistFWD likewise win over playlist.
    if (name == "background") return {1000, 352};
    if (name == "sliderbackground") return {25, 164};
    if (name == "helppic") return {400, 189};
    if (name == "ButtonMask") return {48, 49};
    if (name == "ButtonSmMask") return {31, 33};
    if (starts("ButtonSm")) return {31, 33};
    if (starts("ButtonMenu")) return {49, 31};
    if (starts("ButtonFrame")) return {19, 9};
    if (starts("Button")) return {48, 49};
    if (starts("playlistREV") || starts("playlistFWD")) return {31, 33};
    if (starts("playlist")) return {49, 31};
    if (starts("Lights")) return {13, 8};
    if (name == "SliderBlue") return {54, 22};
    if (name == "SliderGreen") return {15, 37};
    return {27, 67};  // SliderRed, SliderGrey
}

}  // namespace

// dir_ is declared before env_, so the folder exists before the variable is pointed at it.
TempResources::TempResources() : env_("PRACTELLO_RESOURCES", dir_.path().string()) {
    ForgetSkinPicturesForTesting();
}

// Forgetting again keeps pictures read from this folder away from a later test once the folder is
// gone.
TempResources::~TempResources() { ForgetSkinPicturesForTesting(); }

std::filesystem::path TempResources::path() const { return dir_.path(); }

void TempResources::WritePicture(const std::string& file, const platform::Picture& picture) {
    // The test is case-sensitive and needs a name before the suffix: "a.JPG" and ".jpg" are both
    // written as PNG.
    bool jpeg = file.size() > 4 && file.substr(file.size() - 4) == ".jpg";
    picture.image().save(QString::fromStdString((path() / file).string()), jpeg ? "JPG" : "PNG");
}

void TempResources::Remove(const std::string& file) { std::filesystem::remove(path() / file); }

platform::Color TempResources::ColourOf(const std::string& pictureName) {
    if (pictureName == "ButtonMask" || pictureName == "ButtonSmMask") return 0xFFFFFF;
    // Uses the low 24 bits of the name's hash, which stays the same for a name within a run, so a
    // test can call ColourOf to predict a picture's colour.
    return static_cast<platform::Color>(std::hash<std::string>{}(pictureName)&0xFFFFFF);
}

void TempResources::WriteAllSkinPictures(const std::set<std::string>& except) {
    for (const auto& [name, info] : SkinPictureTable()) {
        if (except.count(name)) continue;
        PictureSize size = sizeOf(name);
        platform::Picture pic(size.width, size.height);
        {
            auto g = pic.graphics();
            g->ForeColor = ColourOf(name);
            g->FillRect(0, 0, size.width, size.height);
        }
        WritePicture(info.file, pic);
    }
}

}  // namespace testsupport
