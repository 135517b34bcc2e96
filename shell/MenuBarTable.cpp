/*
 * Holds the menu bar's contents as constant arrays of Row, one per top menu. Each array is exposed
 * as a TopMenu through a function whose static object is built on the first call and returned by
 * reference after that. Rows lean on Row's defaults, so three fields make a plain item with no
 * shortcut. A submenu is a row with its last field true, followed by its own items naming it as
 * parent; buildTopMenu needs that order to find the parent.
 */
#include "shell/MenuBarTable.h"

namespace menutable {

using K = platform::MenuItemKind;

namespace {

// Several entries repeat items of other menus under other names, such as MenuShowPlaylist and
// PlaylistShowPlaylist, which MenuItemAccessors.h reaches separately.
const Row kFileMenu[] = {
    {"FileMenu", "MenuAbout2", "About Practello"},
    {"FileMenu", "MenuPreferences", "Preferences..."},
    {"FileMenu", "MenuSeparator1", "-"},
    {"FileMenu", "MenuShowPlaylist", "Show Playlist"},
    {"FileMenu", "MenuAddCurrenttoPlaylist", "Add Current to Playlist"},
    {"FileMenu", "MenuClearPlaylist", "Clear Playlist"},
    {"FileMenu", "MenuSeparator2", "-"},
    {"FileMenu", "MenuCheckForUpdate", "Check For Update..."},
    {"FileMenu", "MenuSeparator3", "-"},
    {"FileMenu", "hiddenHelp", "Quick Help"},
    {"FileMenu", "MenuOnlineHelp", "Online Help..."},
    {"FileMenu", "MenuSeparator4", "-"},
    {"FileMenu", "MenuResetAllAdjustments", "Reset All Adjustments"},
    {"FileMenu", "MenuSeparator5", "-"},
    {"FileMenu", "MenuQuit", "Quit"},
};

// These are the only rows that set a kind other than Plain; FileQuit is the only one of the four
// with a shortcut, Cmd+Q.
const Row kHiddenMenu[] = {
    {"HiddenMenu", "MenuAboutPractello", "About Practello", "", K::AppleMenuItem},
    {"HiddenMenu", "MenuSettings", "Preferences...", "", K::PrefsMenuItem},
    {"HiddenMenu", "hiddenCheckForUpdate", "Check For Update...", "", K::AppleMenuItem},
    {"HiddenMenu", "FileQuit", "Quit", "Cmd+Q", K::QuitMenuItem},
};

const Row kFileMenu2[] = {
    {"FileMenu2", "FileOpen", "Open..."},
    {"FileMenu2", "FileSeparator1", "-"},
    {"FileMenu2", "FileSaveLoop", "Save Loop..."},
    {"FileMenu2", "FileSavePlaylist", "Save Playlist..."},
    {"FileMenu2", "FileSeparator2", "-"},
    {"FileMenu2", "FileAddtoPlaylist", "Add to Playlist..."},
    {"FileMenu2", "FileRemoveFromPlaylist", "Remove From Playlist"},
};

const Row kEditMenu[] = {
    {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},   {"EditMenu", "EditSeparator1", "-"},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},     {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V"}, {"EditMenu", "EditClear", "Clear"},
};

const Row kPlayMenu[] = {
    {"PlayMenu", "PlayPlay", "Play"},
    {"PlayMenu", "PlayPlayMarks", "Play Marks"},
    {"PlayMenu", "PlayReversePlay", "Reverse Play"},
    {"PlayMenu", "PlaySeparator1", "-"},
    {"PlayMenu", "PlayStop", "Stop"},
    {"PlayMenu", "PlaySeparator2", "-"},
    {"PlayMenu", "PlayRepeatLoop", "Repeat Loop"},
    {"PlayMenu", "PlaySeparator3", "-"},
    {"PlayMenu", "PlayMarkIn", "Mark In"},
    {"PlayMenu", "PlayMarkOut", "Mark Out"},
    {"PlayMenu", "PlayClearMarks", "Clear Marks"},
};

// Holds three submenus, each a submenu row on AdjustmentsMenu followed by its four rows. For
// example, AdjustmentsTempo is appended first, and then TempoIncreaseTempo through TempoResetTempo
// go under it because their parent names it. A submenu row's shortcut field stays empty, and
// buildTopMenu would skip it anyway.
const Row kAdjustmentsMenu[] = {
    {"AdjustmentsMenu", "AdjustmentsTempo", "Tempo", "", K::Plain, true},
    {"AdjustmentsTempo", "TempoIncreaseTempo", "Increase Tempo"},
    {"AdjustmentsTempo", "TempoDecreaseTempo", "Decrease Tempo"},
    {"AdjustmentsTempo", "TempoSeparator1", "-"},
    {"AdjustmentsTempo", "TempoResetTempo", "Reset Tempo"},
    {"AdjustmentsMenu", "AdjustmentsSeparator1", "-"},
    {"AdjustmentsMenu", "AdjustmentsSemiTone", "Semi-Tones", "", K::Plain, true},
    {"AdjustmentsSemiTone", "SemiTonesAddSemiTone", "Increase Semi-Tones"},
    {"AdjustmentsSemiTone", "SemiTonesDecreaseSemiTone", "Decrease Semi-Tones"},
    {"AdjustmentsSemiTone", "SemiTonesSeparator1", "-"},
    {"AdjustmentsSemiTone", "SemiTonesResetSemiTones", "Reset Semi-Tones"},
    {"AdjustmentsMenu", "AdjustmentsCents", "Cents", "", K::Plain, true},
    {"AdjustmentsCents", "CentsIncreaseCents", "Increase Cents"},
    {"AdjustmentsCents", "CentsDecreaseCents", "Decrease Cents"},
    {"AdjustmentsCents", "CentsSeparator1", "-"},
    {"AdjustmentsCents", "CentsResetCents", "Reset Cents"},
    {"AdjustmentsMenu", "AdjustmentsSeparator2", "-"},
    {"AdjustmentsMenu", "AdjustmentsResetAll", "Reset All"},
};

const Row kPlaylistMenu[] = {
    {"PlaylistMenu", "PlaylistShowPlaylist", "Show Playlist"},
    {"PlaylistMenu", "PlaylistSeparator1", "-"},
    {"PlaylistMenu", "PlaylistAddCurrenttoPlaylist", "Add Current to Playlist"},
    {"PlaylistMenu", "PlaylistClearPlaylist", "Clear Playlist"},
    {"PlaylistMenu", "PlaylistSeparator2", "-"},
    {"PlaylistMenu", "PlaylistExportPlaylist", "Export Playlist..."},
};

const Row kHelpMenu[] = {
    {"HelpMenu", "HelpQuickHelp", "Quick Help"},
    {"HelpMenu", "HelpOnlineHelp", "Online Help..."},
};

}  // namespace

// Each expansion defines one accessor whose TopMenu is a function-local static, initialised once
// on the first call; its span views this file's static array, so the returned reference stays
// valid for the whole run.
#define PRACTELLO_TOP_MENU(fn, name, caption, rows)     \
    const TopMenu& fn() {                               \
        static const TopMenu menu{name, caption, rows}; \
        return menu;                                    \
    }

// The name given here must equal the parent field of the menu's own top-level rows, because
// buildTopMenu compares the two to choose between the top menu and a submenu.
PRACTELLO_TOP_MENU(fileMenu, "FileMenu", "&Menu", kFileMenu)
PRACTELLO_TOP_MENU(hiddenMenu, "HiddenMenu", "hidden", kHiddenMenu)
PRACTELLO_TOP_MENU(fileMenu2, "FileMenu2", "File", kFileMenu2)
PRACTELLO_TOP_MENU(editMenu, "EditMenu", "&Edit", kEditMenu)
PRACTELLO_TOP_MENU(playMenu, "PlayMenu", "Play", kPlayMenu)
PRACTELLO_TOP_MENU(adjustmentsMenu, "AdjustmentsMenu", "Adjustments", kAdjustmentsMenu)
PRACTELLO_TOP_MENU(playlistMenu, "PlaylistMenu", "Playlist", kPlaylistMenu)
PRACTELLO_TOP_MENU(helpMenu, "HelpMenu", "Help", kHelpMenu)

#undef PRACTELLO_TOP_MENU

}  // namespace menutable
