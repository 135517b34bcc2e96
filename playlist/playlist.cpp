// The playlist's rows and the playing mark: storing the loaded song's
// settings in a row, applying a row's settings, finding, setting and
// removing the mark, and scrolling a row into view.

#include "playlist/playlist.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/StoredValues.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistInternal.h"

namespace playlist {

namespace {

QPointer<platform::ListBox> theList;
std::vector<QMetaObject::Connection> changeWatch;
bool listChanged = true;
int markMovesUncounted = 0;

// Counts every change of the list's content as it is made: rows added,
// removed or moved, and cells whose text changed (Qt reports no change for
// a text set to what it was).
void watchChanges(platform::ListBox* list) {
    for (const QMetaObject::Connection& c : changeWatch) QObject::disconnect(c);
    changeWatch.clear();
    listChanged = true;
    if (!list) return;
    const QAbstractItemModel* model = list->model();
    const auto changed = [] { listChanged = true; };
    changeWatch = {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, list, changed),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, changed),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, list, changed),
        QObject::connect(model, &QAbstractItemModel::modelReset, list, changed),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, changed),
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, list,
            [](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                                  roles.contains(Qt::EditRole);
                if (!text) return;  // a row's tag
                const bool markOnly =
                    first.column() == Column::Playing && last.column() == Column::Playing;
                if (markOnly && markMovesUncounted > 0) return;
                listChanged = true;
            }),
    };
}

// A stored whole number, held to range; nothing for an empty cell.
void storedInt(const std::string& cell, engine::IntRange range, std::int32_t& target) {
    if (cell.empty()) return;
    target = engine::heldInt(platform::Val(cell), range);
}

}  // namespace

namespace detail {

platform::ListBox* List() { return theList.data(); }

bool ListChanged() { return listChanged; }
void ListMatchesFile() { listChanged = false; }
void ListDiffersFromFile() { listChanged = true; }

MarkMovesUncounted::MarkMovesUncounted() { ++markMovesUncounted; }
MarkMovesUncounted::~MarkMovesUncounted() { --markMovesUncounted; }

frmMainWindow* Window() {
    return theList ? dynamic_cast<frmMainWindow*>(theList->window()) : nullptr;
}

bool HasRow(int row) { return theList && row >= 0 && row < theList->ListCount(); }

std::string CellOf(int row, int column) {
    if (!HasRow(row) || column < 0 || column >= kColumnCount) return {};
    return theList->Cell(row, column);
}

void SetCellOf(int row, int column, std::string_view text) {
    if (!HasRow(row) || column < 0 || column >= kColumnCount) return;
    theList->SetCell(row, column, CellText(text));
}

MarkerFractions ApplyRow(const Row& row, double duration, std::optional<double> estimate) {
    using namespace Trainer;
    if (intSaveVol == 1) storedInt(row[Column::Volume], engine::kVolumeRange, intVolume);
    if (intSaveEQ == 1) {
        storedInt(row[Column::Treble], engine::kToneRange, intTreble);
        storedInt(row[Column::Bass], engine::kToneRange, intBass);
        storedInt(row[Column::Pan], engine::kPanRange, intPan);
    }
    storedInt(row[Column::Pitch], engine::kPitchRange, intPitch);
    if (!row[Column::Speed].empty())
        intSpeed = engine::heldTempo(platform::Val(row[Column::Speed]));
    if (!row[Column::SelStart].empty()) intSelStart = platform::Val(row[Column::SelStart]);
    if (!row[Column::SelEnd].empty()) intSelEnd = platform::Val(row[Column::SelEnd]);
    storedInt(row[Column::Cleared], {.lo = 0, .hi = 1}, intCleared);
    const engine::StoredMarks stored = engine::currentMarks();
    // Right after a load the duration may still be the container's
    // estimate, short of the real end: a mark out past it is held at it
    // until the measured length comes (setItems).
    if (estimate)
        engine::holdMarksToMeasured(stored, *estimate, duration);
    else
        engine::holdMarks(duration);
    return {.in = platform::RatioOrZero(intSelStart, duration),
            .out = platform::RatioOrZero(intSelEnd, duration),
            .stored = stored};
}

}  // namespace detail

using detail::CellOf;
using detail::HasRow;
using detail::SetCellOf;

void UseList(platform::ListBox* list) {
    theList = list;
    watchChanges(list);
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    if (!theList) return rows;
    rows.resize(theList->ListCount());
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < kColumnCount; ++c) rows[r][c] = theList->Cell(r, c);
    return rows;
}

void SetRows(const std::vector<Row>& rows) {
    if (!theList) return;
    theList->DeleteAllRows();
    for (const Row& row : rows) {
        theList->AddRow(CellText(row[Column::Name]));
        int r = theList->LastIndex();
        for (int c = 1; c < kColumnCount; ++c) theList->SetCell(r, c, CellText(row[c]));
    }
    theList->Refresh();
}

void addPlaylistSettings(int row) {
    using namespace Trainer;
    if (!HasRow(row)) return;
    if (intSaveVol == 1) SetCellOf(row, Column::Volume, platform::Str(intVolume));
    if (intSaveEQ == 1) {
        SetCellOf(row, Column::Treble, platform::Str(intTreble));
        SetCellOf(row, Column::Bass, platform::Str(intBass));
        SetCellOf(row, Column::Pan, platform::Str(intPan));
    }
    SetCellOf(row, Column::Pitch, platform::Str(intPitch));
    SetCellOf(row, Column::Speed, platform::Str(intSpeed));
    SetCellOf(row, Column::SelStart, platform::Str(intSelStart));
    SetCellOf(row, Column::SelEnd, platform::Str(intSelEnd));
    SetCellOf(row, Column::Length, platform::Str(intLength));
    SetCellOf(row, Column::Cleared, platform::Str(intCleared));
    SetCellOf(row, Column::Repeat, platform::Str(intRepeat));
    if (!fileTrackBackup.isNil()) SetCellOf(row, Column::Path, fileTrackBackup.AbsolutePath());
}

void setItems(int row) {
    if (!HasRow(row)) throw std::out_of_range("no playlist row " + std::to_string(row));
    Row cells;
    for (int c = 0; c < kColumnCount; ++c) cells[c] = theList->Cell(row, c);
    frmMainWindow* w = detail::Window();
    if (!w) return;
    // The measured length where it is known (it may have come since the
    // load asked for it), otherwise the estimate; then the row's marks are
    // held again to the measured length when it comes.
    const std::shared_ptr<platform::Movie>& movie = w->MoviePlayer1->Movie();
    const std::optional<double> known = w->measuredSongLength();
    detail::MarkerFractions marks =
        known ? detail::ApplyRow(cells, *known, movie->EstimatedDurationMBS())
              : detail::ApplyRow(cells, w->MoviePlayer1->Duration());
    w->WaveformCanvas1->outMarker = marks.out;
    w->WaveformCanvas1->inMarker = marks.in;
    w->WaveformCanvas1->Redraw();
    if (movie && !known) w->followSongLength(movie, marks.stored);
}

int getCurrentPlaying() {
    int current = -1;
    if (!theList) return current;
    for (int row = 0; row < theList->ListCount(); ++row)
        if (theList->Cell(row, Column::Playing) == kPlayingMark) current = row;
    return current;
}

bool checkPlaylistPlaying() { return getCurrentPlaying() >= 0; }

// The cell's colours follow the mark, and Qt repaints nothing for a hidden
// column: the whole list is repainted, both rows at once.
void highlightPlaying(int row) {
    if (!theList) return;
    for (int i = 0; i < theList->ListCount(); ++i)
        theList->SetCell(i, Column::Playing, i == row ? std::string(kPlayingMark) : std::string());
    theList->Refresh();
}

void clearPlaying() {
    if (theList) {
        for (int i = 0; i < theList->ListCount(); ++i)
            if (theList->Cell(i, Column::Playing) == kPlayingMark)
                theList->SetCell(i, Column::Playing, "");
        theList->Refresh();
    }
    Trainer::strPlaylistFile.clear();
    // A song opened by the user while the meters fall after a song's end:
    // the advance that was waiting is dropped. The moves' own loads keep it.
    if (detail::movesRunning == 0) Trainer::boolMovingPlaylist = false;
}

void checkListVisible(int row) {
    if (!HasRow(row)) return;
    int shown = theList->VisibleRowCount();
    if (row < theList->ScrollPosition()) {
        theList->SetScrollPosition(row);
        theList->Refresh();
    }
    if (row > theList->ScrollPosition() + shown - 1) {
        theList->SetScrollPosition(row - shown + 1);
        theList->Refresh();
    }
}

}  // namespace playlist
