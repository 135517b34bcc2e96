// Reading and writing playlist files: a file the user opens, the automatic
// playlist file "Playlist.prplaylist" in the support folder, and the export.
//
// The automatic file is never lost: a file that fails to load in full stays
// as it is until the user changes the list, its content is copied to
// "Playlist.prplaylist.bak" at start-up, and the user is told where.

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/Trainer.h"
#include "engine/modReusableMethods.h"
#include "mainwindow/frmMain.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileType.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"

namespace playlist {

namespace {

constexpr const char* kAutomaticName = "Playlist.prplaylist";
constexpr const char* kBackupName = "Playlist.prplaylist.bak";
// A file that could not be read or written, and why; nothing went wrong
// while error is empty.
struct FileFailure {
    std::filesystem::path file;
    std::error_code error;
};

// The message of a failed save, with the file that could not be read or
// written and why.
std::string saveFailed(const FileFailure& failure) {
    const std::string eol(platform::kLineEnd);
    return "Error" + eol + "There was a problem saving the playlist." + eol +
           platform::FileProblem(failure.file, failure.error);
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

std::filesystem::path backupOf(const platform::FolderItem& automatic) {
    return automatic.Parent().Child(kBackupName).path();
}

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

// The file copied to `to` a block at a time, so that a file of any size
// (one refused for its size, too) costs no more memory than a block; `to`
// appears only once the copy is whole.
FileFailure copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
    const auto readFailed = [&] {
        return FileFailure{.file = from,
                           .error = std::error_code(errno ? errno : EIO, std::generic_category())};
    };
    errno = 0;
    std::ifstream in(from, std::ios::binary);
    if (!in) return readFailed();
    platform::AtomicFile out(to);
    std::vector<char> block(kBlockBytes);
    while (in && out.ok()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) out.Write(block.data(), got);
    }
    if (in.bad()) return readFailed();
    out.Commit();
    return {.file = to, .error = out.error()};
}

// Before a file that did not read whole is first replaced, its content is
// kept in the backup (a copy: the file itself stays where it is until the
// list changes); a later session whose file reads whole leaves that copy
// alone. What failed when the copy could not be made (the file then stays).
FileFailure backUpAutomaticFile(const platform::FolderItem& file) {
    if (backupTaken || autoFile == AutoFile::Loaded || !file.Exists()) return {};
    const FileFailure failure = copyFile(file.path(), backupOf(file));
    if (!failure.error) backupTaken = true;
    return failure;
}

// Said once, at start-up, when the automatic file did not read whole.
void tellDamagedAutomaticFile(const platform::FolderItem& file) {
    const std::string eol(platform::kLineEnd);
    if (!backUpAutomaticFile(file).error && backupTaken) {
        platform::MsgBox("The playlist could not be read in full." + eol +
                         "A copy of its file is kept in:" + eol + backupOf(file).string());
    } else {
        platform::MsgBox("The playlist could not be read in full." + eol +
                         "Its file is left as it is:" + eol + file.path().string());
    }
}

}  // namespace

void doLoadPlaylist(const platform::FolderItem& file) {
    if (file.isNil()) return;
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
    FileFailure failure = backUpAutomaticFile(file);
    if (!failure.error) {
        failure.file = file.path();
        platform::WriteFileAtomically(file.path(), text, &failure.error);
    }
    if (!failure.error) {
        autoFile = AutoFile::Loaded;
        detail::ListMatchesFile();
    } else if (!saveFailureShown) {
        saveFailureShown = true;
        platform::MsgBox(saveFailed(failure));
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
    FileFailure failure{.file = file.path(), .error = {}};
    if (!file.isNil() && !writePlaylistFile(file, &failure.error))
        platform::MsgBox(saveFailed(failure));
    if (w) w->resetButtons();
}

}  // namespace playlist
