// Each of the 26 skin buttons clicked at the main window's surface, with and
// without a song, released on the button and away from it: what it does, and
// that without a song only Menu, Load and the playlist's previous, next and
// add react while every other button changes nothing at all.

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/MarkSection.h"
#include "engine/PlayerConstants.h"
#include "mainwindow/MenuItemAccessors.h"
#include "playlist/playlist.h"
#include "tests/shell/ProgramWindowFixture.h"

namespace {

namespace Button = SkinButtonIndex;
using engine::kFrameSeconds;

// Before each click the program holds three playlist rows, B, A and C, and
// the panel is shown; with a song, A is loaded from row 1 with marks at 0.5 s
// and 1.5 s, the player stopped at 1 s.
constexpr double kMarkIn = 0.5, kMarkOut = 1.5, kAt = 1.0;

// Each case starts the whole program again through prepare() and snapshots every piece of state a
// skin button might touch. That way a refused press can be checked with one before/after
// comparison, and an accepted one through its own check.
class SkinButtonEffects : public ProgramWindowTest {
  public:
    // What a click may change; a refused press changes none of it.
    struct Seen {
        // lit mirrors Trainer::intButton by button index. faces holds each button's backdrop
        // pointer, so a swapped face shows up even when the lit flag stays the same.
        std::array<std::int32_t, Button::Count> lit{};
        std::vector<const void*> faces;
        std::int32_t playing = 0, playType = 0, reverse = 0, repeat = 0, pitch = 0, cleared = 0;
        double speed = 0, selStart = 0, selEnd = 0;
        bool loaded = false, hasMovie = false, pauseClicked = false;
        std::vector<playlist::Row> rows;
        int opens = 0, saves = 0;
        bool poppedUp = false;
        // The defaulted equality compares every field, including the playlist rows and the dialog
        // counters, so a single == covers all of them.
        bool operator==(const Seen&) const = default;
    };
    // poppedUp is passed in rather than read here, because the pop-up menu has already been closed
    // when the snapshot after the click is taken.
    Seen seen(bool poppedUp) {
        Seen s;
        for (int i = 0; i < Button::Count; ++i) {
            s.lit[i] = Trainer::intButton[i];
            s.faces.push_back(window->imgButton(i)->Backdrop().get());
        }
        s.playing = Trainer::intPlaying;
        s.playType = Trainer::intPlayType;
        s.reverse = Trainer::intReverse;
        s.repeat = Trainer::intRepeat;
        s.pitch = Trainer::intPitch;
        s.cleared = Trainer::intCleared;
        s.speed = Trainer::intSpeed;
        s.selStart = Trainer::intSelStart;
        s.selEnd = Trainer::intSelEnd;
        s.loaded = Trainer::boolTrackLoaded;
        // Only whether the player holds a movie is recorded, not which one.
        s.hasMovie = player().Movie() != nullptr;
        s.pauseClicked = Trainer::boolPauseClicked;
        s.rows = playlist::Rows();
        // prepare() zeroes both counters, so any non-zero value here comes from the click alone.
        s.opens = dialogs.opens;
        s.saves = dialogs.saves;
        s.poppedUp = poppedUp;
        return s;
    }

    // close() followed by open() gives each case a fresh program and window. Pitch, marks or a
    // loaded song from the previous case cannot carry over.
    void prepare(bool withSong) {
        close();
        open();
        // The playlist panel is shown before any button is located, because centreOf() maps
        // through the window's geometry as it stands.
        Trainer::intPlaylist = 1;
        window->checkPlayList();
        testsupport::ProcessEvents();  // the window takes its new width
        if (withSong) {
            // A failed ASSERT here only returns from prepare(); the test checks HasFatalFailure()
            // right after calling it.
            ASSERT_TRUE(load(song("a.wav")));
            // The marks are set by moving the player and taking the mark at each point, which
            // gives a selection of 0.5 s to 1.5 s. The player is then parked at 1.0 s, so the
            // MarkIn and MarkOut cases can tell a new mark from the old ones.
            player().SetPosition(kMarkIn);
            window->doMarkIn();
            player().SetPosition(kMarkOut);
            window->doMarkOut();
            player().SetPosition(kAt);
        }
        // The rows are set after the load and replace whatever the playlist held. With a song, row
        // 1 (a.wav) is marked playing and its path becomes the current playlist file.
        playlist::SetRows({row("b.wav"), row("a.wav"), row("c.wav")});
        if (withSong) {
            playlist::highlightPlaying(1);
            Trainer::strPlaylistFile = song("a.wav").AbsolutePath();
        }
        // Row 0 is selected so that the test can check afterwards that every reacting button
        // leaves the list with no selection (ListIndex -1).
        window->lstPlaylist->SetListIndex(0);
        dialogs.opens = dialogs.saves = 0;
        dialogs.openAnswers = {song("d.wav")};
    }
    // The row points at a real generated song. Both selection columns hold "-1", speed is 1,
    // volume is 128 and the other adjustments are zero.
    playlist::Row row(const std::string& name) {
        namespace Column = playlist::Column;
        playlist::Row r{};
        r[Column::Name] = name;
        r[Column::Path] = song(name).AbsolutePath();
        r[Column::Volume] = "128";
        r[Column::Speed] = "1";
        r[Column::SelStart] = r[Column::SelEnd] = "-1";
        r[Column::Length] = "2";
        for (int zero : {Column::Treble, Column::Bass, Column::Pan, Column::Pitch, Column::Cleared,
                         Column::Repeat})
            r[zero] = "0";
        return r;
    }
    // The label reads "Filename: " followed by the file name, which is the form the cases compare
    // against.
    std::string loadedName() { return window->labTrackName->Text(); }
    // Marks are doubles built by arithmetic, such as 0.5 + kFrameSeconds, so they are compared
    // within 1e-6 rather than exactly.
    bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }
};

// One entry per skin button. The test only checks that the table's size equals Button::Count; each
// entry carries its own button index.
struct ButtonCase {
    int button;
    bool withoutSong;  // reacts while no song is loaded
    // Runs before the click, with a song only.
    std::function<void(SkinButtonEffects&)> before;
    // The action's effect, seen after the click (withSong tells the mode).
    std::function<bool(SkinButtonEffects&, bool withSong, bool poppedUp)> did;
    // The button's own state after the release: lit, but a song that loads
    // sets every button's state afresh.
    std::int32_t litAfter;
};

using T = SkinButtonEffects;

// The table is built once as a function-local static. Its checks read the global Trainer state at
// the moment they are called, after the click.
const std::vector<ButtonCase>& cases() {
    static const std::vector<ButtonCase> table = {
        {.button = Button::Reverse,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intPlaying == 1 && Trainer::intReverse == 1; },
         .litAfter = 1},
        {.button = Button::Pause,
         .withoutSong = false,
         .before =
             [](T& t) {
                 // Pause needs playback to stop, so Play is lit and playing starts before the
                 // snapshot is taken.
                 t.window->highlightControl(Button::Play);
                 t.window->doPlay();
             },
         .did =
             [](T& t, bool, bool) {
                 // a stop by the user: no move to the next row is armed
                 return Trainer::intPlaying == 0 && !t.player().IsPlaying() &&
                        !Trainer::boolMovingPlaylist;
             },
         .litAfter = 1},
        {.button = Button::Play,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // Play must run forwards with play type Play, and the player itself must report
                 // playing, not just the program's flag.
                 return Trainer::intPlaying == 1 && Trainer::intPlayType == PlayType::Play &&
                        Trainer::intReverse == 0 && t.player().IsPlaying();
             },
         .litAfter = 1},
        {.button = Button::PlayMarks,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T&, bool, bool) {
                 // Playing between the marks sets the PlayMarks play type instead of Play.
                 return Trainer::intPlaying == 1 && Trainer::intPlayType == PlayType::PlayMarks;
             },
         .litAfter = 1},
        {.button = Button::Repeat,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intRepeat == 1; },
         .litAfter = 1},
        {.button = Button::TempoMinus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool, bool) { return t.window->labTempo->Text() == "95%"; },
         .litAfter = 1},
        {.button = Button::TempoPlus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool, bool) { return t.window->labTempo->Text() == "105%"; },
         .litAfter = 1},
        {.button = Button::SemitoneMinus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intPitch == -100; },
         .litAfter = 1},
        {.button = Button::SemitonePlus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intPitch == 100; },
         .litAfter = 1},
        {.button = Button::CentMinus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intPitch == -1; },
         .litAfter = 1},
        {.button = Button::CentPlus,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T&, bool, bool) { return Trainer::intPitch == 1; },
         .litAfter = 1},
        {.button = Button::ClearMarks,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // Clearing sets intCleared to 0, the start mark to 0, and shows the placeholder
                 // text in the start label.
                 return Trainer::intCleared == 0 && Trainer::intSelStart == 0 &&
                        t.window->labSelStart->Text() == "--:--:--";
             },
         .litAfter = 1},
        {.button = Button::MarkOut,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // With the player at 1.0 s, MarkOut moves the end from 1.5 s to 1.0 s and leaves
                 // the start at 0.5 s.
                 return t.near(Trainer::intSelEnd, kAt) && t.near(Trainer::intSelStart, kMarkIn);
             },
         .litAfter = 1},
        {.button = Button::MarkIn,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // MarkIn moves the start from 0.5 s to 1.0 s and leaves the end at 1.5 s.
                 return t.near(Trainer::intSelStart, kAt) && t.near(Trainer::intSelEnd, kMarkOut);
             },
         .litAfter = 1},
        {.button = Button::Menu,
         .withoutSong = true,
         .before = nullptr,
         .did = [](T&, bool, bool poppedUp) { return poppedUp; },
         .litAfter = 1},
        {.button = Button::Load,
         .withoutSong = true,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 return Trainer::boolTrackLoaded && t.loadedName() == "Filename: d.wav";
             },
         .litAfter = 0},
        {.button = Button::SaveLoop,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool, bool) { return t.dialogs.saves == 1; },
         .litAfter = 1},
        {.button = Button::PlaylistPrevious,
         .withoutSong = true,
         // from the playing row, or from the end when none plays
         .before = nullptr,
         .did =
             [](T& t, bool withSong, bool) {
                 // With a song, row 1 plays, so previous goes to row 0 (b.wav). Without one it
                 // wraps from the end to row 2 (c.wav).
                 return playlist::getCurrentPlaying() == (withSong ? 0 : 2) &&
                        t.loadedName() == (withSong ? "Filename: b.wav" : "Filename: c.wav");
             },
         .litAfter = 0},
        {.button = Button::PlaylistNext,
         .withoutSong = true,
         .before = nullptr,
         .did =
             [](T& t, bool withSong, bool) {
                 // With a song, next goes from row 1 to row 2 (c.wav). Without one it starts at
                 // row 0 (b.wav).
                 return playlist::getCurrentPlaying() == (withSong ? 2 : 0) &&
                        t.loadedName() == (withSong ? "Filename: c.wav" : "Filename: b.wav");
             },
         .litAfter = 0},
        {.button = Button::PlaylistAdd,
         .withoutSong = true,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // d.wav from the open dialog is appended as the fourth row (index 3), becomes the
                 // playing row and is loaded.
                 return playlist::Rows().size() == 4 && playlist::getCurrentPlaying() == 3 &&
                        t.loadedName() == "Filename: d.wav";
             },
         .litAfter = 0},
        {.button = Button::PlaylistDelete,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T&, bool, bool) {
                 auto rows = playlist::Rows();
                 // The playing row 1 (a.wav) is the one removed, not the selected row 0; b.wav and
                 // c.wav remain in order.
                 return rows.size() == 2 && rows[0][0] == "b.wav" && rows[1][0] == "c.wav";
             },
         .litAfter = 1},
        {.button = Button::PlaylistExport,
         .withoutSong = false,
         .before = nullptr,
         .did =
             [](T& t, bool, bool) {
                 // Export opens exactly one save dialog, and the last file type it offered has the
                 // .prplaylist extension.
                 return t.dialogs.saves == 1 &&
                        t.dialogs.saveTypes.back().Extensions == ".prplaylist";
             },
         .litAfter = 1},
        {.button = Button::MarkInPlusFrame,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool,
                   bool) { return t.near(Trainer::intSelStart, kMarkIn + kFrameSeconds); },
         .litAfter = 1},
        {.button = Button::MarkInMinusFrame,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool,
                   bool) { return t.near(Trainer::intSelStart, kMarkIn - kFrameSeconds); },
         .litAfter = 1},
        {.button = Button::MarkOutPlusFrame,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool,
                   bool) { return t.near(Trainer::intSelEnd, kMarkOut + kFrameSeconds); },
         .litAfter = 1},
        {.button = Button::MarkOutMinusFrame,
         .withoutSong = false,
         .before = nullptr,
         .did = [](T& t, bool,
                   bool) { return t.near(Trainer::intSelEnd, kMarkOut - kFrameSeconds); },
         .litAfter = 1},
    };
    return table;
}

// Every button runs four times: with and without a song, released on the button and released away
// from it. Each run restarts the program first.
TEST_F(SkinButtonEffects, EachButtonActsOnItsReleaseAndWithoutASongOnlyFiveReact) {
    ASSERT_EQ(cases().size(), std::size_t(Button::Count));
    for (const ButtonCase& c : cases()) {
        for (bool withSong : {false, true}) {
            for (bool releasedOnIt : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "button " << c.button << (withSong ? " with" : " without")
                             << " a song, released " << (releasedOnIt ? "on it" : "elsewhere"));
                prepare(withSong);
                // A failed setup stops the whole test instead of running later cases against a
                // half-built program.
                if (HasFatalFailure()) return;
                if (withSong && c.before) c.before(*this);
                platform::Canvas& button = *window->imgButton(c.button);
                // Away from the button: the window's bottom left corner.
                const QPoint elsewhere(2, window->height() - 2);
                // The baseline is taken after before() runs, so the playback the Pause case starts
                // is part of what the click is measured against.
                const Seen before = seen(false);
                bool poppedUp = false;
                // The poll inside whilePoppedUp fires every 10 ms. A menu that pops up during the
                // release is therefore seen and closed, which lets the press and release return.
                whilePoppedUp(
                    [&] {
                        press(button);
                        releaseAt(releasedOnIt ? centreOf(button) : elsewhere);
                    },
                    [&](QMenu& menu) { poppedUp = &menu == FileMenu()->menu(); });
                testsupport::ProcessEvents();  // the player's events, if any
                // A refused press must leave the whole snapshot unchanged, including poppedUp,
                // which the baseline holds as false.
                if (!withSong && !c.withoutSong) {
                    EXPECT_TRUE(seen(poppedUp) == before) << "a refused press changed something";
                    continue;
                }
                // The same effect is expected whether the release landed on the button or at the
                // window's corner.
                EXPECT_TRUE(c.did(*this, withSong, poppedUp));
                // litAfter is 0 for the buttons that load a song, because a load sets every
                // button's state afresh.
                EXPECT_EQ(Trainer::intButton[c.button], c.litAfter);
                // Lit buttons must show their high image and unlit ones their normal image,
                // compared by backdrop identity.
                platform::Canvas* face = Trainer::intButton[c.button] == 1
                                             ? window->imgButtonHigh(c.button)
                                             : window->imgButtonNorm(c.button);
                EXPECT_EQ(button.Backdrop(), face->Backdrop());
                // The playlist is left without a selected row.
                EXPECT_EQ(window->lstPlaylist->ListIndex(), -1);
            }
        }
    }
}

}  // namespace
