// The main window's opening, closing and drops. GUI thread.

#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/files/FileType.h"
#include "platform/files/ScratchMemory.h"
#include "platform/gui/Application.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/LongTask.h"
#include "playback/ButtonFaces.h"
#include "playback/DropParts.h"
#include "playback/LoadNames.h"
#include "playback/MainWindowWaveform.h"
#include "playback/MediaLibraryDrop.h"
#include "playlist/RowLengths.h"
#include "playlist/playlist.h"

namespace {

// The drag data type of the media library's songs.
constexpr const char* kMediaLibraryDataType = "itunes";

DropSteps windowDropSteps(frmMainWindow& w) {
    return DropSteps{
        .load =
            [&w](const platform::FolderItem& file) {
                Trainer::fileInputFile = file;
                w.doLoad();
                // A playlist file fills the list and may load its playing
                // row: that song is in the list already.
                return Trainer::boolTrackLoaded &&
                       loadKindOf(file.Name()) != LoadKind::PlaylistFile;
            },
        .addRows =
            [](const std::vector<platform::FolderItem>& files) {
                playlist::addFilesToPlaylist(files);
            },
        .addLoadedRow = [] { playlist::addCurrentPlaylist(); },
    };
}

}  // namespace

void frmMainWindow::Event_Open() {
    Trainer::setStartValues();
    AcceptFileDrop(platform::FileType{platform::kAnyFileTypeName, "", "????", "????"});
    AcceptMacDataDrop(kMediaLibraryDataType);
    loadPrefs();
    Trainer::intOffset = -1;
    WaveformCanvas1->useWave = Trainer::intUseWave == 1;
    Trainer::intPlayType = PlayType::Stopped;
    setSkinButton(*this, SkinButtonIndex::ClearMarks, true);
    setSkinButton(*this, SkinButtonIndex::Pause, true);
    clearPlayer();
    playlist::loadPlaylist();
    tmrSlider->SetPeriod(Trainer::intSliderPause);
}

// The program's end waits for no task that the window waits for behind its
// progress dialog (the legacy waveform creation, inside a load): a close
// asked for meanwhile (the close button, Quit) tells the task to stop, and
// comes again once the load has returned, so that nothing the load still
// uses goes from under it.
bool frmMainWindow::Event_CancelClose() {
    return platform::EndAfterLongTasks(this, [this] { close(); });
}

// Closing the main window ends the program. From its start no later start
// of the program is taken (the application's Event_Ending); playback stops
// as a stop by the user, and the preferences and the playlist are saved.
// Then the windows go at once, and the application hands on what it must
// (Event_Saved) before the workers (a waveform build, the song's key and
// length, the playlist rows' lengths) are told to end and let go: a worker
// inside FFmpeg may not end soon, and nothing is lost while it winds down.
// The song's memory goes in one step; the system frees its scratch file
// outside the program. The event loop ends with status 0.
void frmMainWindow::Event_Close() {
    platform::Application* app = platform::Application::Current();
    if (app) app->Event_Ending();
    // No move to the next row inside a message box of the saves below.
    cancelAdvance();
    if (Trainer::intPlaying == 1) {
        Trainer::boolPauseClicked = true;
        doPause();
        resetButtons();
    }
    savePrefs();
    playlist::savePlaylistIndex();
    platform::HideEveryWindowNow();
    if (app) app->Event_Saved();
    playlist::stopMeasuringLengths();
    stopWaveThread();
    releaseWaveformOf(*this);
    {
        // Everything is saved: a long song's decoded sound (a scratch file
        // of over a gigabyte for two hours) is freed by a helper process
        // after the program has ended, not while it ends.
        const platform::ScratchFilesHandOff handOff;
        // Both players let their songs go before the program ends (without a
        // further Stop event, which would arm a move to the next playlist row).
        MoviePlayer1->player().SetMovie(nullptr);
        MoviePlayerW->SetMovie(nullptr);
        // The sound output's threads end with the window, not at the process's exit.
        MoviePlayer1->player().CloseOutput();
    }
    QCoreApplication::exit(0);
}

// The drop's files and media-library songs are taken now; loading them waits
// for a queued call, so that no message box of the load holds up the drag.
void frmMainWindow::Event_DropObject(platform::DragItem& obj, int) {
    std::vector<platform::FolderItem> files;
    if (obj.FolderItemAvailable()) {
        do {
            files.push_back(obj.FolderItem());
        } while (obj.NextItem());
    }
    std::vector<platform::FolderItem> library;
    for (const std::string& path : mediaLibraryLocations(obj.PrivateMacData(kMediaLibraryDataType)))
        library.emplace_back(path);
    // The list reports no mouse entering it during a drag from outside: the
    // drop's place decides, while the panel is shown.
    const bool overList = Trainer::intPlaylist != 0 && obj.DropLeft >= lstPlaylist->Left() &&
                          obj.DropLeft < lstPlaylist->Left() + lstPlaylist->Width() &&
                          obj.DropTop >= lstPlaylist->Top() &&
                          obj.DropTop < lstPlaylist->Top() + lstPlaylist->Height();
    Trainer::intOverPlaylist = overList ? 1 : 0;
    QTimer::singleShot(0, this,
                       [this, files = std::move(files), library = std::move(library), overList] {
                           const DropSteps steps = windowDropSteps(*this);
                           runDropPart(files, overList, steps);
                           runDropPart(library, overList, steps);
                       });
}
