// The playlist as a user meets it on the real main window: a playlist file
// opened by the Load button, the Add button or a drop while the panel is
// shown brings its playing row's song with the row's settings; at start-up
// the restored playing row is in view and a damaged automatic playlist is
// told once, with the place of its copy; removing the playing row leaves no
// row selected.

#include <sys/stat.h>

#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"
#include "tests/shell/ProgramWindowFixture.h"
#include "tests/support/TimerExpiry.h"

namespace {

namespace Button = SkinButtonIndex;
namespace Column = playlist::Column;
namespace fs = std::filesystem;

class PlaylistByHandScenario : public ProgramWindowTest {
  protected:
    // A row as the program writes it for a song that was never changed.
    static playlist::Row row(const std::string& name, const platform::FolderItem& song) {
        return {name, song.AbsolutePath(), "", "128", "0", "0", "0", "0", "1", "-1", "-1", "3", "0",
                "0"};
    }
    fs::path supportFolder() const { return support.dataHome() / "Practello"; }
    // The automatic playlist file's identity: each (atomic) write changes it.
    ino_t automaticFileId() const {
        struct stat st {};
        const fs::path file = supportFolder() / "Playlist.prplaylist";
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    }
    void writeSupportFile(const std::string& name, const std::string& text) {
        fs::create_directories(supportFolder());
        std::ofstream(supportFolder() / name, std::ios::binary | std::ios::trunc) << text;
    }
    // Starts the program again with the panel shown and this automatic playlist.
    // The session before ends first: what it still saves as it closes (a
    // playing row taking its measured length) lands before these files.
    void startWith(const std::string& automaticPlaylist) {
        close();
        writeSupportFile("Practello.dat", "[Playlist]\n1\n\n");
        writeSupportFile("Playlist.prplaylist", automaticPlaylist);
        dialogs.messages.clear();
        open();
    }
    void showPanel() {
        Trainer::intPlaylist = 1;
        window->checkPlayList();
        testsupport::ProcessEvents();  // the window takes its new width
    }
    platform::ListBox& list() { return *window->lstPlaylist; }
    QPoint onRow(int row) {
        return onWindow(list(), QPoint(20, row * list().RowHeight() + list().RowHeight() / 2));
    }
    // A file dragged in and dropped at a point of the main window, as the
    // window system delivers a drop from a file manager.
    void drop(const fs::path& file, QPoint at) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(PlaylistByHandScenario, APlaylistFileOpenedWithThePanelShownLoadsItsPlayingRow) {
    const platform::FolderItem first = song("first.wav"), second = song("second.wav"),
                               before = song("before.wav");
    playlist::Row marked = row("Second Song", second);
    marked[Column::Playing] = "*";
    marked[Column::Pitch] = "500";
    marked[Column::Speed] = "0.7";
    marked[Column::SelStart] = "1";
    marked[Column::SelEnd] = "2";
    marked[Column::Cleared] = "1";
    const fs::path listFile = songs.write(
        "practice.prplaylist", playlist::FormatPlaylist({row("First Song", first), marked}));

    struct Way {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {.name = "the Load button",
         .open =
             [&] {
                 dialogs.openAnswers.push_back(platform::FolderItem(listFile));
                 click(*window->imgButton(Button::Load));
             }},
        {.name = "the Add button",
         .open =
             [&] {
                 dialogs.openAnswers.push_back(platform::FolderItem(listFile));
                 click(*window->imgButton(Button::PlaylistAdd));
             }},
        {.name = "a drop on the window",
         .open = [&] { drop(listFile, centreOf(*window->labTrackInfo)); }},
        {.name = "a drop over the list", .open = [&] { drop(listFile, onRow(0)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        showPanel();
        // The automatic playlist's one row is playing.
        playlist::SetRows({row("Before", before)});
        ASSERT_TRUE(load(before));
        playlist::highlightPlaying(0);
        dialogs.messages.clear();

        way.open();
        ASSERT_TRUE(waitUntil([&] {
            return Trainer::fileTrackBackup.path() == second.path() && player().IsReady();
        })) << "the playing row's song is loaded";
        testsupport::ProcessEvents();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
        ASSERT_EQ(list().ListCount(), 2) << "the file's rows, and no row more";
        EXPECT_EQ(list().Cell(0, Column::Name), "First Song");
        EXPECT_EQ(list().Cell(1, Column::Name), "Second Song");
        EXPECT_EQ(playlist::getCurrentPlaying(), 1);
        EXPECT_EQ(window->labTrackName->Text(), "Filename: Second Song");
        EXPECT_DOUBLE_EQ(Trainer::intSpeed, 0.7);
        EXPECT_EQ(Trainer::intPitch, 500);
        EXPECT_EQ(Trainer::intSelStart, 1);
        EXPECT_EQ(Trainer::intSelEnd, 2);
        EXPECT_EQ(window->labTempo->Text(), "70%");
        EXPECT_EQ(window->labSelEnd->Text(), "00:00:02.00");
        EXPECT_EQ(Trainer::strPlaylistFile, second.AbsolutePath());
    }
}

TEST_F(PlaylistByHandScenario, RemovingThePlayingRowLeavesNoRowSelected) {
    showPanel();
    playlist::SetRows({row("A", song("a.wav")), row("B", song("b.wav")), row("C", song("c.wav"))});
    // A click on the first row while stopped loads it.
    QTest::mouseClick(surface(), Qt::LeftButton, {}, onRow(0));
    ASSERT_TRUE(
        waitUntil([&] { return playlist::getCurrentPlaying() == 0 && player().IsReady(); }));
    ASSERT_TRUE(waitUntil([&] { return window->Timer4->Mode() == platform::Timer::kOff; }));
    ASSERT_EQ(list().ListIndex(), -1);

    click(*window->imgButton(Button::PlaylistDelete));
    ASSERT_EQ(list().ListCount(), 2);
    EXPECT_EQ(list().Cell(0, Column::Name), "B");
    EXPECT_EQ(list().ListIndex(), -1);
    EXPECT_FALSE(list().selectionModel()->hasSelection());
    EXPECT_FALSE(list().currentIndex().isValid());
    testsupport::ProcessEvents();
    EXPECT_EQ(list().ListIndex(), -1);
}

// Renaming a row in place as a user does it. A right click on a row opens
// its editor, which keeps the keyboard, also once the list has cleared its
// selection (500 ms later); the text typed goes into it, and none of the
// window's own keys act on it (space, r, l, i, o and c, the arrows, Return).
// Return, Tab (which opens no further editor) or a click elsewhere renames
// the row and writes the automatic playlist at once; the file name label
// follows when the row is the loaded song (a right click while stopped loads
// its row too). Escape changes nothing. Afterwards the window's keys work
// again.
TEST_F(PlaylistByHandScenario, ARightClickRenamesARowInPlaceWithTheKeyboard) {
    showPanel();
    const platform::FolderItem songA = song("a.wav"), songB = song("b.wav"), songC = song("c.wav");
    const fs::path automatic = supportFolder() / "Playlist.prplaylist";
    auto editor = [&]() -> QLineEdit* {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && list().isAncestorOf(field) && field->isVisible() ? field : nullptr;
    };
    const std::string typed = "Cool Intro Riff";
    enum class End { Return, Tab, Escape, ClickElsewhere };
    struct Case {
        const char* name;
        int row;  // the row right-clicked; row 0 is the loaded song
        bool playing;
        End end;
        bool renamed;
        const char* label;  // the file name label afterwards
    } cases[] = {
        {.name = "the loaded row, Return",
         .row = 0,
         .playing = false,
         .end = End::Return,
         .renamed = true,
         .label = "Filename: Cool Intro Riff"},
        {.name = "another row while playing, Return",
         .row = 1,
         .playing = true,
         .end = End::Return,
         .renamed = true,
         .label = "Filename: A"},
        {.name = "another row while stopped, which loads it, Return",
         .row = 2,
         .playing = false,
         .end = End::Return,
         .renamed = true,
         .label = "Filename: Cool Intro Riff"},
        {.name = "another row while playing, Tab",
         .row = 1,
         .playing = true,
         .end = End::Tab,
         .renamed = true,
         .label = "Filename: A"},
        {.name = "the loaded row, Escape",
         .row = 0,
         .playing = false,
         .end = End::Escape,
         .renamed = false,
         .label = "Filename: A"},
        {.name = "another row while playing, a click elsewhere",
         .row = 1,
         .playing = true,
         .end = End::ClickElsewhere,
         .renamed = true,
         .label = "Filename: A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row A loaded by a click, nothing marked, playing or stopped.
        if (Trainer::intPlaying == 1) key(Qt::Key_Space);
        playlist::SetRows({row("A", songA), row("B", songB), row("C", songC)});
        QTest::mouseClick(surface(), Qt::LeftButton, {}, onRow(0));
        ASSERT_TRUE(
            waitUntil([&] { return playlist::getCurrentPlaying() == 0 && player().IsReady(); }));
        testsupport::ExpireNow(*window->Timer4);
        if (c.playing) key(Qt::Key_Space);
        ASSERT_EQ(Trainer::intPlaying, c.playing ? 1 : 0);
        // The songs' measured lengths are saved as they come: all are in.
        ASSERT_TRUE(waitUntil([&] {
            return playlist::lengthsPending() == 0 &&
                   !window->findChild<QTimer*>("songLengthWatch", Qt::FindDirectChildrenOnly);
        }));
        playlist::savePlaylistIndex();
        const ino_t before = automaticFileId();
        const std::string otherName = list().Cell(c.row == 1 ? 2 : 1, Column::Name);
        const double markIn = Trainer::intSelStart, markOut = Trainer::intSelEnd;

        QTest::mouseClick(surface(), Qt::RightButton, {}, onRow(c.row));
        ASSERT_TRUE(waitUntil([&] { return player().IsReady(); }));
        ASSERT_NE(editor(), nullptr) << "no editor has the keyboard";
        ASSERT_TRUE(testsupport::ExpireNow(*window->Timer4));
        testsupport::ProcessEvents();
        ASSERT_NE(editor(), nullptr) << "the selection's clearing closed the editor";
        // The text, with the arrows (tempo and semitone keys) pressed on the way.
        for (char ch : typed) {
            QTest::keyClick(surface(), ch);
            if (ch == ' ')
                for (Qt::Key arrow : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
                    key(arrow);
        }
        ASSERT_NE(editor(), nullptr) << "a key closed the editor";
        EXPECT_EQ(editor()->text().toStdString(), typed);
        switch (c.end) {
            case End::Return:
                key(Qt::Key_Return);
                break;
            case End::Tab:
                key(Qt::Key_Tab);
                break;
            case End::Escape:
                key(Qt::Key_Escape);
                break;
            case End::ClickElsewhere:
                QTest::mouseClick(surface(), Qt::LeftButton, {},
                                  onWindow(*window->content(), QPoint(4, 4)));
                break;
        }
        testsupport::ProcessEvents();
        EXPECT_EQ(editor(), nullptr) << "the editor is still open";

        const std::string name = c.renamed ? typed : std::string(1, "ABC"[c.row]);
        EXPECT_EQ(list().Cell(c.row, Column::Name), name);
        EXPECT_EQ(list().Cell(c.row == 1 ? 2 : 1, Column::Name), otherName);
        EXPECT_EQ(window->labTrackName->Text(), c.label);
        const auto saved = playlist::ParsePlaylist(platform::ReadWholeFile(automatic).value_or(""));
        ASSERT_EQ(saved.rows.size(), 3u);
        EXPECT_EQ(saved.rows[c.row][Column::Name], name) << "the file was not written at once";
        if (!c.renamed) {
            EXPECT_EQ(automaticFileId(), before) << "the file was written";
        }
        // None of the typed keys reached the window's own.
        EXPECT_EQ(Trainer::intPlaying, c.playing ? 1 : 0);
        EXPECT_EQ(Trainer::intReverse, 0);
        EXPECT_EQ(Trainer::intRepeat, 0);
        EXPECT_EQ(Trainer::intSpeed, 1.0);
        EXPECT_EQ(Trainer::intPitch, 0);
        if (c.row != 2) {  // a load sets its own marks
            EXPECT_EQ(Trainer::intSelStart, markIn);
            EXPECT_EQ(Trainer::intSelEnd, markOut);
        }
        EXPECT_TRUE(dialogs.messages.empty());

        // The window has its keys again: "l" turns repeat on and off.
        key(Qt::Key_L);
        EXPECT_EQ(Trainer::intRepeat, 1);
        key(Qt::Key_L);
        EXPECT_EQ(Trainer::intRepeat, 0);
    }
}

// Four songs added with the Add button, the last one playing; the first row
// dragged below the third, the mouse moving in steps as a hand does. A drag
// is no click: it loads nothing, the playing mark stays with its song at its
// new place, Delete removes that song, and the automatic playlist is written
// once, by the reorder timer, not at the drop.
TEST_F(PlaylistByHandScenario, ADraggedRowLoadsNothingAndThePlayingMarkStaysWithItsSong) {
    showPanel();
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        dialogs.openAnswers.push_back(song(name));
        click(*window->imgButton(Button::PlaylistAdd));
        ASSERT_TRUE(waitUntil([&] { return list().LastIndex() >= 0 && player().IsReady(); }));
    }
    auto names = [&] {
        std::vector<std::string> v;
        for (int r = 0; r < list().ListCount(); ++r) v.push_back(list().Cell(r, Column::Name));
        return v;
    };
    using Names = std::vector<std::string>;
    ASSERT_EQ(names(), (Names{"a.wav", "b.wav", "c.wav", "d.wav"}));
    ASSERT_EQ(playlist::getCurrentPlaying(), 3);
    const fs::path playing = Trainer::fileTrackBackup.path();
    ASSERT_EQ(playing.filename(), "d.wav");
    // The songs' measured lengths come in the background and are saved as
    // they come; the drag starts once they all have.
    ASSERT_TRUE(waitUntil([&] {
        return playlist::lengthsPending() == 0 &&
               !window->findChild<QTimer*>("songLengthWatch", Qt::FindDirectChildrenOnly);
    }));
    const fs::path automatic = supportFolder() / "Playlist.prplaylist";
    const ino_t beforeId = automaticFileId();

    QWidget& viewport = *list().viewport();
    const int h = list().RowHeight();
    auto onRowAt = [&](int row, int dy) { return QPoint(20, row * h + h / 2 + dy); };
    testsupport::Press(viewport, onRowAt(0, 0));
    for (int y = onRowAt(0, 0).y() + 2; y <= onRowAt(2, h / 2 - 1).y(); y += 2)
        testsupport::Drag(viewport, QPoint(20, y));
    testsupport::Release(viewport, onRowAt(2, h / 2 - 1));
    EXPECT_EQ(names(), (Names{"b.wav", "c.wav", "a.wav", "d.wav"}));
    EXPECT_EQ(window->Timer3->Mode(), platform::Timer::kMultiple);

    // Until the reorder timer has run its period, the file is as it was; then
    // it is written once and the timer stops.
    int writes = 0;
    bool writtenEarly = false;
    ino_t seen = beforeId;
    ASSERT_TRUE(waitUntil([&] {
        if (ino_t now = automaticFileId(); now != seen) ++writes, seen = now;
        const bool timing = window->Timer3->Mode() != platform::Timer::kOff;
        writtenEarly |= timing && writes > 0;
        return !timing;
    }));
    EXPECT_FALSE(writtenEarly);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(playlist::ParsePlaylist(platform::ReadWholeFile(automatic).value_or("")).rows,
              playlist::Rows());

    EXPECT_EQ(Trainer::fileTrackBackup.path(), playing) << "the drag loaded a song";
    EXPECT_EQ(window->labTrackName->Text(), "Filename: d.wav");
    EXPECT_EQ(playlist::getCurrentPlaying(), 3);
    EXPECT_EQ(list().ListIndex(), -1);

    click(*window->imgButton(Button::PlaylistDelete));
    EXPECT_EQ(names(), (Names{"b.wav", "c.wav", "a.wav"}));
    EXPECT_EQ(playlist::getCurrentPlaying(), -1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlaylistByHandScenario, AtStartUpTheRestoredPlayingRowIsInView) {
    const platform::FolderItem tone = song("tone.wav");
    std::vector<playlist::Row> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(row("Song " + std::to_string(i), tone));
    rows[30][Column::Playing] = "*";
    startWith(playlist::FormatPlaylist(rows));

    ASSERT_EQ(list().ListCount(), 40);
    EXPECT_EQ(playlist::getCurrentPlaying(), 30);
    EXPECT_EQ(window->labTrackName->Text(), "Filename: Song 30");
    const QRect shown = list().visualRect(list().model()->index(30, 0));
    EXPECT_TRUE(list().viewport()->rect().contains(shown))
        << "row 30 at " << shown.top() << ", rows from " << list().ScrollPosition() << " shown";
    EXPECT_TRUE(dialogs.messages.empty());
}

// The panel shows 17 whole rows in the list's designed place, and a scroll
// bar in the list's own colours; scrolled to the end, the last row is whole.
TEST_F(PlaylistByHandScenario, ThePanelShowsSeventeenWholeRowsAndASkinColouredScrollBar) {
    const platform::FolderItem tone = song("tone.wav");
    std::vector<playlist::Row> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(row("Song " + std::to_string(i), tone));
    startWith(playlist::FormatPlaylist(rows));
    testsupport::ProcessEvents();
    ASSERT_EQ(list().ListCount(), 30);
    EXPECT_EQ(window->Width(), 1000);
    EXPECT_EQ(window->Height(), 352);
    EXPECT_EQ(list().geometry(), QRect(764, 33, 211, 263));
    const int h = list().RowHeight();
    EXPECT_EQ(list().VisibleRowCount(), 17);
    EXPECT_EQ(list().viewport()->height(), 17 * h);
    EXPECT_LE(17 * h, 263);
    EXPECT_GT(18 * h, 263);
    EXPECT_LE(QFontMetrics(list().font()).height(), h) << "the text fits its row";

    // Scrolled to the last row: rows 13 to 29 are shown, the last one whole.
    playlist::checkListVisible(29);
    testsupport::ProcessEvents();
    EXPECT_EQ(list().ScrollPosition(), 13);
    EXPECT_TRUE(
        list().viewport()->rect().contains(list().visualRect(list().model()->index(29, 0))));
    EXPECT_EQ(list().rowAt(0), 13);

    // The strip below the rows is the rows' dark background, and the scroll
    // bar is drawn in the list's two colours and what lies between them.
    const QImage shot = list().grab().toImage();
    const QColor dark(0x0E, 0x14, 0x21), light(0x00, 0x8B, 0x9D);
    for (int y = 17 * h; y < list().height(); ++y)
        EXPECT_EQ(shot.pixelColor(10, y), dark) << "strip at " << y;
    QScrollBar& bar = *list().verticalScrollBar();
    ASSERT_TRUE(bar.isVisible());
    const QRect barRect(bar.mapTo(&list(), QPoint(0, 0)), bar.size());
    EXPECT_EQ(barRect.height(), list().height());
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    int foreign = 0, handle = 0, track = 0;
    for (int y = barRect.top(); y <= barRect.bottom(); ++y)
        for (int x = barRect.left(); x <= barRect.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            foreign += !(between(c.red(), dark.red(), light.red()) &&
                         between(c.green(), dark.green(), light.green()) &&
                         between(c.blue(), dark.blue(), light.blue()));
            handle += c == light;
            track += c == dark;
        }
    EXPECT_EQ(foreign, 0);
    EXPECT_GT(handle, barRect.height() / 4);
    EXPECT_GT(track, barRect.height() / 4);
}

TEST_F(PlaylistByHandScenario, ADamagedAutomaticPlaylistIsToldOnceWithThePlaceOfItsCopy) {
    const platform::FolderItem tone = song("tone.wav");
    const std::string whole = playlist::FormatPlaylist({row("A", tone), row("B", tone)});
    const std::string backup = (supportFolder() / "Playlist.prplaylist.bak").string();
    const struct {
        const char* name;
        std::string text;
        int rows;
        bool told;
    } cases[] = {
        {.name = "whole", .text = whole, .rows = 2, .told = false},
        {.name = "garbage", .text = "\x01\x02 not a list\n", .rows = 0, .told = true},
        {.name = "cut short", .text = whole.substr(0, whole.size() - 20), .rows = 1, .told = true},
        {.name = "empty", .text = "", .rows = 0, .told = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(backup);
        startWith(c.text);
        EXPECT_EQ(list().ListCount(), c.rows);
        if (!c.told) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(fs::exists(backup));
            continue;
        }
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"The playlist could not be read in full.\nA copy of its "
                                           "file is kept in:\n" +
                                           backup});
        EXPECT_EQ(platform::ReadWholeFile(backup).value_or("<none>"), c.text);
        // Changing the list in that session replaces the file and says nothing more.
        dialogs.openAnswers.push_back(song("added.wav"));
        click(*window->imgButton(Button::PlaylistAdd));
        EXPECT_EQ(list().ListCount(), c.rows + 1);
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(platform::ReadWholeFile(backup).value_or("<none>"), c.text);
    }
}

}  // namespace
