/*
 * Keeps a constant table of skin pictures and serves them by name; each row gives a name, a file
 * in the resources folder and an optional mask name. The table becomes a map on first use.
 * LoadSkinPicture finds the row, returns the kept picture when there is one, and otherwise opens
 * the file. For a masked button it loads the mask through the same function and applies it. Kept
 * pictures stay in one static map until the test hook clears it.
 */
#include "mainwindow/SkinPictureStore.h"

#include <stdexcept>

#include "platform/files/Resources.h"

namespace {

// These names serve both as the mask field of masked buttons and as the names of the mask rows
// below, so looking up a button's mask finds a row.
constexpr const char* kButtonMask = "ButtonMask";
constexpr const char* kButtonSmMask = "ButtonSmMask";

// Rows whose mask is nullptr stay unmasked; the mask rows themselves have no mask, so loading a
// mask recurses only one level.
constexpr SkinPictureInfo kSkinPictures[] = {
    // transport buttons, 48 x 49
    {"ButtonRev", "ButtonRev.png", kButtonMask},
    {"ButtonRevHigh", "ButtonRevHigh.png", kButtonMask},
    {"ButtonRevDown", "ButtonRevDown.png", kButtonMask},
    {"ButtonPause", "ButtonPause.png", kButtonMask},
    {"ButtonPauseHigh", "ButtonPauseHigh.png", kButtonMask},
    {"ButtonPauseDown", "ButtonPauseDown.png", kButtonMask},
    {"ButtonPlay", "ButtonPlay.png", kButtonMask},
    {"ButtonPlayHigh", "ButtonPlayHigh.png", kButtonMask},
    {"ButtonPlayDown", "ButtonPlayDown.png", kButtonMask},
    {"ButtonMarks", "ButtonMarks.png", kButtonMask},
    {"ButtonMarksHigh", "ButtonMarksHigh.png", kButtonMask},
    {"ButtonMarksDown", "ButtonMarksDown.png", kButtonMask},
    {"ButtonRep", "ButtonRep.png", kButtonMask},
    {"ButtonRepHigh", "ButtonRepHigh.png", kButtonMask},
    {"ButtonRepDown", "ButtonRepDown.png", kButtonMask},
    // small buttons, 31 x 33
    {"ButtonSmMinus", "ButtonSmMinus.png", kButtonSmMask},
    {"ButtonSmMinusDown", "ButtonSmMinusDown.png", kButtonSmMask},
    {"ButtonSmPluss", "ButtonSmPluss.png", kButtonSmMask},
    {"ButtonSmPlussDown", "ButtonSmPlussDown.png", kButtonSmMask},
    {"ButtonSmClear", "ButtonSmClear.png", kButtonSmMask},
    {"ButtonSmClearHigh", "ButtonSmClearHigh.png", kButtonSmMask},
    {"ButtonSmClearDown", "ButtonSmClearDown.png", kButtonSmMask},
    {"ButtonSmOut", "ButtonSmOut.png", kButtonSmMask},
    {"ButtonSmOutHigh", "ButtonSmOutHigh.png", kButtonSmMask},
    {"ButtonSmOutDown", "ButtonSmOutDown.png", kButtonSmMask},
    {"ButtonSmIn", "ButtonSmIn.png", kButtonSmMask},
    {"ButtonSmInHigh", "ButtonSmInHigh.png", kButtonSmMask},
    {"ButtonSmInDown", "ButtonSmInDown.png", kButtonSmMask},
    // menu buttons, 49 x 31
    {"ButtonMenuMenu", "ButtonMenuMenu.png", nullptr},
    {"ButtonMenuMenuDown", "ButtonMenuMenuDown.png", nullptr},
    {"ButtonMenuLoad", "ButtonMenuLoad.png", nullptr},
    {"ButtonMenuLoadDown", "ButtonMenuLoadDown.png", nullptr},
    {"ButtonMenuSave", "ButtonMenuSave.png", nullptr},
    {"ButtonMenuSaveDown", "ButtonMenuSaveDown.png", nullptr},
    // playlist buttons
    {"playlistREVUp", "playlistREVUp.png", nullptr},
    {"playlistREVDown", "playlistREVDown.png", nullptr},
    {"playlistFWDUp", "playlistFWDUp.png", nullptr},
    {"playlistFWDDown", "playlistFWDDown.png", nullptr},
    {"playlistAddUp", "playlistAddUp.png", nullptr},
    {"playlistAddDown", "playlistAddDown.png", nullptr},
    {"playlistDelUp", "playlistDelUp.png", nullptr},
    {"playlistDelDown", "playlistDelDown.png", nullptr},
    {"playlistExportUp", "playlistExportUp.png", nullptr},
    {"playlistExportDown", "playlistExportDown.png", nullptr},
    // frame nudge buttons, 19 x 9
    {"ButtonFramePlus", "ButtonFramePlus.png", nullptr},
    {"ButtonFramePlusDown", "ButtonFramePlusDown.png", nullptr},
    {"ButtonFrameMinus", "ButtonFrameMinus.png", nullptr},
    {"ButtonFrameMinusDown", "ButtonFrameMinusDown.png", nullptr},
    // VU meter lights, 13 x 8
    {"LightsGreen", "LightsGreen.png", nullptr},
    {"LightsYellow", "LightsYellow.png", nullptr},
    {"LightsGrey", "LightsGrey.png", nullptr},
    // slider knobs
    {"SliderRed", "SliderRed.png", nullptr},
    {"SliderGrey", "SliderGrey.png", nullptr},
    {"SliderBlue", "SliderBlue.png", nullptr},
    {"SliderGreen", "SliderGreen.png", nullptr},
    // backgrounds
    {"background", "background.png", nullptr},
    {"sliderbackground", "sliderbackground.png", nullptr},
    // masks
    {kButtonMask, "ButtonMask.png", nullptr},
    {kButtonSmMask, "ButtonSmMask.png", nullptr},
    // help picture
    {"helppic", "helppic.jpg", nullptr},
};

// Keyed by picture name; a null entry means the file has not been read yet or could not be read,
// and the next load tries again.
std::map<std::string, platform::PicturePtr>& keptPictures() {
    static std::map<std::string, platform::PicturePtr> kept;
    return kept;
}

}  // namespace

const std::map<std::string, SkinPictureInfo>& SkinPictureTable() {
    // Built once, on the first call; emplace keeps the first row for each name.
    static const std::map<std::string, SkinPictureInfo> table = [] {
        std::map<std::string, SkinPictureInfo> t;
        for (const SkinPictureInfo& info : kSkinPictures) t.emplace(info.name, info);
        return t;
    }();
    return table;
}

const SkinPictureInfo* FindSkinPicture(const std::string& name) {
    auto it = SkinPictureTable().find(name);
    // The pointer refers into the static map and stays valid for the rest of the run; it is null
    // for an unknown name.
    return it == SkinPictureTable().end() ? nullptr : &it->second;
}

platform::PicturePtr LoadSkinPicture(const std::string& name) {
    const SkinPictureInfo* info = FindSkinPicture(name);
    if (!info) throw std::invalid_argument(name + " is no skin picture");
    // operator[] inserts a null entry on first use; the reference stays valid while the mask load
    // inserts other names, because std::map insertion moves no element.
    platform::PicturePtr& pic = keptPictures()[name];
    // A kept picture was masked when it was first read, so returning it here means the mask is
    // applied only once.
    if (pic) return pic;
    platform::FolderItem folder = platform::ResourcesFolder();
    // Without a resources folder nothing is kept, so a later call looks for the folder again.
    if (!folder) return nullptr;
    // A failed open leaves the kept entry null, so the next call retries.
    pic = platform::Picture::Open(folder.Child(info->file).AbsolutePath());
    // Without its mask picture a button shows unmasked.
    if (pic && info->mask)
        if (platform::PicturePtr mask = LoadSkinPicture(info->mask)) pic->ApplyMask(*mask);
    return pic;
}

// After this, each later LoadSkinPicture opens its file and applies its mask anew.
void ForgetSkinPicturesForTesting() { keptPictures().clear(); }
