// The skin buttons' press and release, their pictures by state, and the
// small window events that only close the popup slider or commit the entry.

#include <iterator>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/MouseEvents.h"
#include "playback/ButtonFaces.h"
#include "playlist/playlist.h"

namespace {

using namespace SkinButtonIndex;

// What a release does to the button's lit state before its action: the
// transport buttons are one lit button at a time, every other button flips.
enum class Step { Transport, Toggle };

// One row of the button table: the button's index, how a release changes its lit state, whether it
// acts with no song loaded, and the action run after that change.
struct SkinButton {
    int index;
    Step step;
    bool withoutSong;  // reacts while no song is loaded
    // A plain function pointer, so the table's captureless lambdas convert to it and the whole
    // table can be constexpr.
    void (*action)(frmMainWindow& w);
};

// Rows follow SkinButtonIndex order so that skinButton can index the array directly. Reverse,
// Pause, Play and PlayMarks are the four transport rows. Menu, Load, PlaylistPrevious,
// PlaylistNext and PlaylistAdd are the five rows that act with no song.
constexpr SkinButton kSkinButtons[] = {
    {.index = Reverse,
     .step = Step::Transport,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doReverse(); }},
    {.index = Pause,
     .step = Step::Transport,
     .withoutSong = false,
     .action =
         [](frmMainWindow& w) {
             // Pause is the one row that sets a flag before its action: boolPauseClicked is raised
             // before doPause runs, as doLoad also does before its own pause.
             Trainer::boolPauseClicked = true;
             w.doPause();
         }},
    {.index = Play,
     .step = Step::Transport,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlay(); }},
    {.index = PlayMarks,
     .step = Step::Transport,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMarks(); }},
    {.index = Repeat,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doRepeat(); }},
    {.index = TempoMinus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMinusSpeed(); }},
    {.index = TempoPlus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlusSpeed(); }},
    {.index = SemitoneMinus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMinusSemi(); }},
    {.index = SemitonePlus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlusSemi(); }},
    {.index = CentMinus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMinusCent(); }},
    {.index = CentPlus,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlusCent(); }},
    {.index = ClearMarks,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doClear(); }},
    {.index = MarkOut,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMarkOut(); }},
    {.index = MarkIn,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMarkIn(); }},
    {.index = Menu,
     .step = Step::Toggle,
     .withoutSong = true,
     .action = [](frmMainWindow& w) { w.doMenu(); }},
    {.index = Load,
     .step = Step::Toggle,
     .withoutSong = true,
     .action = [](frmMainWindow& w) { w.doLoad(); }},
    {.index = SaveLoop,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doSave(); }},
    {.index = PlaylistPrevious,
     .step = Step::Toggle,
     .withoutSong = true,
     .action = [](frmMainWindow&) { playlist::playlistPrev(); }},
    {.index = PlaylistNext,
     .step = Step::Toggle,
     .withoutSong = true,
     .action = [](frmMainWindow&) { playlist::playlistNext(); }},
    {.index = PlaylistAdd,
     .step = Step::Toggle,
     .withoutSong = true,
     .action = [](frmMainWindow&) { playlist::doAddPlaylist(); }},
    {.index = PlaylistDelete,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow&) { playlist::doDelItem(); }},
    {.index = PlaylistExport,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow&) { playlist::doExportPlaylist(); }},
    {.index = MarkInPlusFrame,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlusInFrame(); }},
    {.index = MarkInMinusFrame,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMinusInFrame(); }},
    {.index = MarkOutPlusFrame,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doPlusOutFrame(); }},
    {.index = MarkOutMinusFrame,
     .step = Step::Toggle,
     .withoutSong = false,
     .action = [](frmMainWindow& w) { w.doMinusOutFrame(); }},
};
// Row i must carry index i for every i below Count, and there must be exactly Count rows. A
// missing, duplicated or misordered row therefore stops the build, and a short table fails too,
// because reading past its end is not a constant expression.
constexpr bool indexedInOrder() {
    for (int i = 0; i < Count; ++i)
        if (kSkinButtons[i].index != i) return false;
    return std::size(kSkinButtons) == Count;
}
static_assert(indexedInOrder());

// The array has no bounds check, so callers test valid(index) first; both mouse handlers do this
// before they reach reacts.
const SkinButton& skinButton(int index) { return kSkinButtons[index]; }

bool valid(int index) { return index >= 0 && index < Count; }

// True while a song is loaded, or for a button that needs none. With no movie, Load reacts and
// Play does not.
bool reacts(frmMainWindow& w, int index) {
    return w.MoviePlayer1->Movie() || skinButton(index).withoutSong;
}

}  // namespace

bool frmMainWindow::imgButton_MouseDown(int index, int, int) {
    // The slider closes on every press, even one that is then refused.
    closeSlider();
    // A contextual click, an out-of-range index or a button that needs a missing song is refused
    // before its face changes. Only an accepted press returns true.
    if (!valid(index) || platform::IsContextualClick() || !reacts(*this, index)) return false;
    // The pressed picture stays until the release redraws the button.
    imgButton(index)->SetBackdrop(imgButtonDown(index)->Backdrop());
    imgButton(index)->Refresh(true);
    return true;
}

// The action runs wherever the pointer is released.
void frmMainWindow::imgButton_MouseUp(int index, int, int) {
    // An out-of-range release changes nothing at all, whereas the press handler still closes the
    // slider first.
    if (!valid(index)) return;
    // The playlist selection is dropped and the entry sorted before the song check, so both happen
    // even when the button then does nothing.
    lstPlaylist->SetListIndex(-1);
    sortInput();
    // The song may have gone while the button was held (a playlist advance
    // that failed): a button that needs one then only lets go.
    if (!reacts(*this, index)) {
        // The button is only redrawn from its stored state, which releases its pressed picture
        // without flipping or acting.
        showSkinButtonState(*this, index);
        return;
    }
    // A transport release lights this button and unlights the other transport buttons. Every other
    // button flips: 0 becomes 1, and any other value becomes 0.
    if (skinButton(index).step == Step::Transport) {
        highlightControl(index);
    } else {
        Trainer::intButton[index] = Trainer::intButton[index] == 0 ? 1 : 0;
        showSkinButtonState(*this, index);
    }
    // The action runs after the lit state has changed, so doRepeat, for example, sees
    // intButton[Repeat] already flipped.
    skinButton(index).action(*this);
    // Runs after every action. It stores settings only when a playlist row is playing a loaded
    // song.
    storePlaylistSettings();
}

// Lights button n and unlights every other transport button that is currently lit. Buttons already
// unlit are not touched. An n outside Reverse..PlayMarks unlights all four.
void frmMainWindow::highlightControl(int n) {
    for (int i = SkinButtonIndex::Reverse; i <= SkinButtonIndex::PlayMarks; ++i) {
        if (i == n) {
            setSkinButton(*this, i, true);
        } else if (Trainer::intButton[i] == 1) {
            setSkinButton(*this, i, false);
        }
    }
}

void frmMainWindow::resetButtons() {
    // Redraws each button in this range from its stored lit state without changing that state.
    for (int i = SkinButtonIndex::Reverse; i <= SkinButtonIndex::PlaylistExport; ++i)
        showSkinButtonState(*this, i);
}

// The mark time labels take a press and do nothing with it.
bool frmMainWindow::labSelStart_MouseDown(int, int) { return true; }
void frmMainWindow::labSelStart_MouseUp(int, int) {}
bool frmMainWindow::labSelEnd_MouseDown(int, int) { return true; }
void frmMainWindow::labSelEnd_MouseUp(int, int) {}

// Moving or activating the window only closes the popup slider.
void frmMainWindow::Event_Moved() { closeSlider(); }

void frmMainWindow::Event_Activate() { closeSlider(); }

// After the slider closes and the entry is sorted, returning false leaves the click to the
// window's default handling.
bool frmMainWindow::Event_MouseDown(int, int) {
    closeSlider();
    sortInput();
    return false;
}

// Event_EnableMenuItems reads this flag before a menu or the pop-up shows, so the song-dependent
// items change at their next showing.
void frmMainWindow::menuEnable() { Trainer::boolMenuEnabled = true; }

void frmMainWindow::menuDisable() { Trainer::boolMenuEnabled = false; }
