// Reading and writing playlist files: a file the user opens, the automatic
// playlist file "Playlist.prplaylist" in the support folder, and the export.
//
// The automatic file is never lost: a file that fails to load in full stays
// as it is until the user changes the list, its content is copied at
// start-up to "Playlist.prplaylist.bak" or, when that name is taken, the next
// free one ("Playlist.prplaylist.2.bak" ...; an earlier copy is never
// replaced), and the user is told where the copy is and where the earlier
// ones are.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Trainer.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileType.h"
#include "platform/files/SetAside.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"

namespace playlist {

namespace {

constexpr const char* kAutomaticName = "Playlist.prplaylist";

// The message of a failed save; problem names the file that could not be
// read or written and why (platform::FileProblem).
std::string saveFailed(const std::string& problem) {
    const std::string eol(platform::kLineEnd);
    return "Error" + eol + "There was a problem saving the playlist." + eol + problem;
}

// What the session knows of the automatic file.
enum class AutoFile {
    NotRead,  // not read yet: its content is unknown
    Missing,  // there was none at start-up
    Loaded,   // read as a playlist
    Damaged,  // there, but unreadable or no playlist
};
AutoFile autoFile = AutoFile::NotRead;
// The rows as a damaged file left them: while the list still holds just
// these, the file keeps what it holds beyond them.
std::vector<Row> rowsFromDamagedFile;
bool backupTaken = false;
bool saveFailureShown = false;

platform::FolderItem automaticFile() {
    platform::FolderItem folder = platform::SupportFolder();
    folder.CreateAsFolder();
    return folder.Child(kAutomaticName);
}

// The rows of the list are restored as playing when a row is marked and the
// panel is shown; otherwise no row stays marked. The row left marked, -1
// for none.
int restorePlayingRow() {
    int row = getCurrentPlaying();
    if (row >= 0 && Trainer::intPlaylist == 1) {
        checkListVisible(row);
        if (movePlaylist(row)) {
            highlightPlaying(row);
            return row;
        }
    }
    clearPlaying();
    return -1;
}

// True when the rows carry the playing mark on row alone (on none for -1).
bool markedAlone(const std::vector<Row>& rows, int row) {
    for (int r = 0; r < int(rows.size()); ++r)
        if ((rows[r][Column::Playing] == kPlayingMark) != (r == row)) return false;
    return true;
}

void readIntoList(const platform::FolderItem& file, bool automatic) {
    PlaylistRead read = ReadPlaylistFile(file.path());
    switch (read.status) {
        case ReadStatus::Missing:
            if (automatic) autoFile = AutoFile::Missing;
            break;
        case ReadStatus::Unreadable:
        case ReadStatus::NotAPlaylist:
            // The list stays as it is and nothing is loaded.
            if (automatic) {
                autoFile = AutoFile::Damaged;
                rowsFromDamagedFile = Rows();
            } else {
                platform::MsgBox((read.status == ReadStatus::Unreadable
                                      ? "The playlist file could not be read:"
                                      : "This file is not a playlist:") +
                                 std::string(platform::kLineEnd) + file.Name());
            }
            return;
        case ReadStatus::Read:
            // Complete rows only: a file cut short keeps the rows it holds
            // whole, but as the automatic file it counts as damaged, so that
            // its remains are kept.
            if (automatic) autoFile = read.leftoverLines > 0 ? AutoFile::Damaged : AutoFile::Loaded;
            SetRows(read.rows);
            break;
    }
    if (!automatic) {
        restorePlayingRow();
        return;
    }
    // The list now holds the file's rows. The restore takes the mark off and
    // puts it back: the list still matches the file when the mark ends where
    // the file has it and nothing else changed meanwhile.
    detail::ListMatchesFile();
    int marked = -1;
    {
        const detail::MarkMovesUncounted restoring;
        marked = restorePlayingRow();
    }
    if (autoFile == AutoFile::Damaged) {
        // Written only once the user changed what could be read of it.
        rowsFromDamagedFile = Rows();
        detail::ListMatchesFile();
    } else if (autoFile != AutoFile::Loaded || !markedAlone(read.rows, marked)) {
        detail::ListDiffersFromFile();
    }
}

// Before a file that did not read whole is first replaced, a copy of its
// content is kept under the first free backup name (the file itself stays
// where it is until the list changes); a later session whose file reads
// whole leaves the copies alone. What became of the copy; nothing when none
// was needed.
std::optional<platform::SetAsideResult> backUpAutomaticFile(const platform::FolderItem& file) {
    if (backupTaken || autoFile == AutoFile::Loaded || !file.Exists()) return std::nullopt;
    platform::SetAsideResult backup = platform::SetAsideCopy(file.path());
    backupTaken = !backup.keptIn.empty();
    return backup;
}

// Why the file may not be replaced yet: the backup it needs was not made.
// Empty when it may.
std::string backupProblem(const platform::FolderItem& file) {
    const std::optional<platform::SetAsideResult> backup = backUpAutomaticFile(file);
    if (!backup || !backup->keptIn.empty()) return {};
    if (backup->error) return platform::FileProblem(backup->failedOn, backup->error);
    // Every backup name is taken.
    return platform::FileProblem(file.path(), platform::kLeftUnreadReason);
}

// Said once, at start-up, when the automatic file did not read whole.
void tellDamagedAutomaticFile(const platform::FolderItem& file) {
    const std::string eol(platform::kLineEnd);
    const platform::SetAsideResult backup =
        backUpAutomaticFile(file).value_or(platform::SetAsideResult{});
    platform::MsgBox("The playlist could not be read in full." + eol +
                     (backup.keptIn.empty()
                          ? "Its file is left as it is:" + eol + file.path().string()
                          : "A copy of its file is kept in:" + eol + backup.keptIn.string()) +
                     platform::EarlierSetAsidesText(backup));
}

}  // namespace

void doLoadPlaylist(const platform::FolderItem& file) {
    if (file.isNil()) return;
    // Copies of the file that an export cut short by a kill left beside it.
    platform::RemoveLeftoverTemporariesOf(file.path());
    try {
        readIntoList(file, false);
    } catch (const std::exception&) {
    }
}

void loadPlaylist() {
    // A new session with the automatic file.
    backupTaken = false;
    saveFailureShown = false;
    try {
        const platform::FolderItem file = automaticFile();
        readIntoList(file, true);
        if (autoFile == AutoFile::Damaged) tellDamagedAutomaticFile(file);
    } catch (const std::exception&) {
    }
}

bool writePlaylistFile(const platform::FolderItem& file, std::error_code* error) {
    if (file.isNil()) return false;
    return WritePlaylistFile(file.path(), Rows(), error);
}

void savePlaylistIndex() {
    platform::FolderItem file = automaticFile();
    // A list as the file holds it costs neither a walk of its rows nor a
    // read of the file (a quit with a long playlist); only a file that has
    // gone meanwhile is written again.
    if (!detail::ListChanged() && (autoFile == AutoFile::Loaded || autoFile == AutoFile::Damaged) &&
        file.Exists())
        return;
    std::vector<Row> rows = Rows();
    std::string text = FormatPlaylist(rows);
    if (file.Exists()) {
        std::error_code ec;
        const bool sameSize = std::filesystem::file_size(file.path(), ec) == text.size() && !ec;
        std::optional<std::string> old =
            sameSize ? platform::ReadWholeFile(file.path()) : std::nullopt;
        if (old && *old == text) {  // nothing changed
            detail::ListMatchesFile();
            return;
        }
        // A file whose content this session does not know is never
        // replaced by an empty list, and a damaged one only once the user
        // changed what could be read of it.
        if (autoFile == AutoFile::NotRead && rows.empty()) return;
        if (autoFile == AutoFile::Damaged && rows == rowsFromDamagedFile) {
            detail::ListMatchesFile();
            return;
        }
    }
    // The backup first: a file not read whole is replaced only once it is kept.
    std::string problem = backupProblem(file);
    std::error_code error;
    if (problem.empty() && !platform::WriteFileAtomically(file.path(), text, &error))
        problem = platform::FileProblem(file.path(), error);
    if (problem.empty()) {
        autoFile = AutoFile::Loaded;
        detail::ListMatchesFile();
    } else if (!saveFailureShown) {
        saveFailureShown = true;
        platform::MsgBox(saveFailed(problem));
    }
}

void doExportPlaylist() {
    // The dialog runs its own event loop: one export at a time.
    static bool exporting = false;
    const detail::OneAtATime exportRunning(exporting);
    if (!exportRunning.taken()) return;

    platform::FileType type{.Name = "practello",
                            .Extensions = ".prplaylist",
                            .MacType = modReusableMethods::kMacType,
                            .MacCreator = modReusableMethods::kMacCreator};
    frmMainWindow* w = detail::Window();
    if (w && Trainer::intPlaying == 1) {
        // A stop by the user: the next song must not start inside the dialog.
        Trainer::boolPauseClicked = true;
        w->doPause();
        w->resetButtons();
    }
    platform::FolderItem file = platform::GetSaveFolderItem(type, kAutomaticName);
    std::error_code error;
    // What an export to this file cut short by a kill left beside it goes
    // first (it may be what the disk lacks).
    if (!file.isNil()) platform::RemoveLeftoverTemporariesOf(file.path());
    if (!file.isNil() && !writePlaylistFile(file, &error))
        platform::MsgBox(saveFailed(platform::FileProblem(file.path(), error)));
    if (w) w->resetButtons();
}

}  // namespace playlist
