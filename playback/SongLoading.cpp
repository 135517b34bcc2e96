// Loading a song: the loading flow, the player's clearing and the settings a
// new song receives. Every way of opening a file (File > Open, the Load
// button, a document handed to the program, a drop, the playlist) ends in
// doLoad. GUI thread; the song itself opens on a worker while the window
// answers, taking no input but the program's end (platform::WaitForWorker),
// and doLoad returns once it has opened.

#include <QTimer>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/PlayerConstants.h"
#include "engine/StoredValues.h"
#include "engine/Trainer.h"
#include "engine/WaveformLoader.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WorkerWait.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "playback/ButtonFaces.h"
#include "playback/LoadNames.h"
#include "playback/MainWindowWaveform.h"
#include "playback/PlayedSection.h"
#include "playlist/playlist.h"

namespace {

const std::string kEndOfLine(platform::kLineEnd);
constexpr std::size_t kFilenamePrefixLength = 10;  // "Filename: "

// The render quality the next song opens with; the best one when the stored
// index has no entry in the list.
int renderQuality() {
    const int index = Trainer::intQuality;
    if (index < 0 || index >= static_cast<int>(Trainer::intQualityList.size())) return 127;
    return Trainer::intQualityList[static_cast<std::size_t>(index)];
}

constexpr int kLengthPollMs = 50;
constexpr const char* kLengthWatchName = "songLengthWatch";
// The thread a load opens its song on.
constexpr const char* kSongOpenThreadName = "song open";

// Ends the watch for a song's length (followSongLength), if one runs.
void endLengthWatch(QObject& window) {
    delete window.findChild<QTimer*>(kLengthWatchName, Qt::FindDirectChildrenOnly);
}

// What the load says of a song whose measured length is 0: it holds no
// sound, or the reading of the whole file found it damaged.
std::string noSoundIn(platform::Movie& movie) {
    std::string why = movie.UnreadableReason();
    if (why.empty()) why = "There is no sound in the file.";
    return "Could not import audio data." + kEndOfLine + why;
}

// A song found to hold no sample once its length is measured has nothing to
// play: it goes as a load that failed goes, with the load's message.
void refuseSoundlessSong(frmMainWindow& window, const std::string& message) {
    Trainer::boolTrackLoaded = false;
    window.clearPlayer();
    window.resetButtons();
    playlist::clearPlaying();
    platform::MsgBox("Error Loading Track:" + kEndOfLine + message);
}

}  // namespace

// Takes the song's measured length once its worker has it. The marks the
// load set (the whole song, or the loop file's or playlist row's) follow it
// when the user has not changed the section meanwhile. Marks the user set
// stay, but a mark out still standing at the estimated end (where the load
// put it, or the whole seconds the mark verbs fall back to) was set by no
// one: it becomes the song's end (the stored mark out, for a loop file or a
// row), whatever happened to the mark in. A new load or the unload ends the
// watch.
std::optional<double> frmMainWindow::measuredSongLength() {
    const std::shared_ptr<platform::Movie>& movie = MoviePlayer1->Movie();
    const std::optional<double> known = movie ? movie->KnownDurationMBS() : std::nullopt;
    if (known) MoviePlayer1->player().SetMeasuredLength(*known);
    return known;
}

void frmMainWindow::followSongLength(const std::shared_ptr<platform::Movie>& movie,
                                     const std::optional<engine::StoredMarks>& storedMarks) {
    endLengthWatch(*this);
    auto* watch = new QTimer(this);
    watch->setObjectName(kLengthWatchName);
    std::weak_ptr<platform::Movie> song = movie;
    auto end = [watch] {
        watch->stop();
        watch->setObjectName(QString());
        watch->deleteLater();
    };
    // The section as the load left it, against the estimate.
    const double loadStart = Trainer::intSelStart;
    const double loadEnd = Trainer::intSelEnd;
    const double loadLength = Trainer::intLength;
    const double estimate = movie ? movie->EstimatedDurationMBS() : 0;
    QObject::connect(watch, &QTimer::timeout, this, [=, this] {
        std::shared_ptr<platform::Movie> movie = song.lock();
        if (!movie || MoviePlayer1->Movie() != movie) {
            end();
            return;
        }
        const std::optional<double> length = measuredSongLength();
        if (!length) return;
        end();
        if (!(*length > 0)) return refuseSoundlessSong(*this, noSoundIn(*movie));
        // Stored marks whose mark out was stored at the estimated end (before
        // an earlier measurement) end at the song's end too.
        std::optional<engine::StoredMarks> stored = storedMarks;
        if (stored) {
            stored->selEnd =
                engine::markOutAtSongEnd(stored->selEnd, stored->length, estimate, *length);
        }
        const bool inAsLoaded = Trainer::intSelStart == loadStart;
        const bool outAsLoaded = Trainer::intSelEnd == loadEnd;
        if (inAsLoaded && outAsLoaded && stored) {
            engine::holdMarks(*stored, *length);
        } else if (Trainer::intCleared == 0) {
            // No marks, as loaded or cleared since: the whole song.
            Trainer::intSelStart = 0;
            Trainer::intSelEnd = *length;
        } else {
            engine::StoredMarks marks = engine::currentMarks();
            if (outAsLoaded) {
                marks.selEnd = stored ? stored->selEnd : *length;
            } else if (Trainer::intSelEnd == loadLength) {
                marks.selEnd = double(platform::SaturatingInt32(*length));
            }
            engine::holdMarks(marks, *length);
        }
        Trainer::intLength = platform::SaturatingInt32(*length);
        selectPlayedSection(MoviePlayer1->player());
        WaveformCanvas1->inMarker = platform::RatioOrZero(Trainer::intSelStart, *length);
        WaveformCanvas1->outMarker = platform::RatioOrZero(Trainer::intSelEnd, *length);
        highlightMarks();
        updateScreen();
        // The song's playlist row, stored while the estimate stood, keeps the
        // measured length and section.
        if (Trainer::intPlaylist == 1 && playlist::checkPlaylistPlaying()) {
            storePlaylistSettings();
            playlist::savePlaylistIndex();
        }
    });
    watch->start(kLengthPollMs);
}

namespace {

// Lets every later load through once the current one has ended, however it ends.
struct LoadingGuard {
    LoadingGuard() { Trainer::boolLoading = true; }
    ~LoadingGuard() { Trainer::boolLoading = false; }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
};

// Lets a load of its own through while it lives: a playlist file read inside
// a load restores its playing row, whose song loads as a load of its own.
struct RowLoadsAllowed {
    RowLoadsAllowed() { Trainer::boolLoading = false; }
    ~RowLoadsAllowed() { Trainer::boolLoading = true; }
    RowLoadsAllowed(const RowLoadsAllowed&) = delete;
    RowLoadsAllowed& operator=(const RowLoadsAllowed&) = delete;
};

}  // namespace

void frmMainWindow::doLoad() {
    // A load asked for inside a running one's dialog or message box (a timer,
    // a queued drop) is refused, and its file with it.
    if (Trainer::boolLoading) {
        Trainer::fileInputFile = FolderItem();
        return;
    }
    LoadingGuard guard;
    // The user's load (or the move's own, which has disarmed itself) takes
    // the place of a move still waiting for the lights to fall; otherwise it
    // would fire inside the open dialog.
    cancelAdvance();
    std::string failure;
    try {
        Trainer::boolTrackLoaded = false;
        Trainer::boolUseCachePic = false;
        if (Trainer::intPlaying == 1) {
            Trainer::boolPauseClicked = true;
            doPause();
            Timer1->SetMode(Timer::kOff);
            resetButtons();
            resetVU();
        }
        Trainer::tmpError.clear();

        if (!Trainer::fileInputFile.isNil()) {
            Trainer::fileTrack = Trainer::fileInputFile;
            Trainer::fileInputFile = FolderItem();
        } else {
            Trainer::fileTrack = platform::GetOpenFolderItem();
        }

        // Sorted once, by the file's own name.
        bool loopLoad = false;
        if (!Trainer::fileTrack.isNil()) {
            const std::string name = Trainer::fileTrack.Name();
            Trainer::strLoadedFilename = displayNameOf(name);
            switch (loadKindOf(name)) {
                case LoadKind::LoopFile:
                    loopLoad = true;
                    Trainer::fileTrack = loadLoop(Trainer::fileTrack);
                    break;
                case LoadKind::PlaylistFile: {
                    const FolderItem list = Trainer::fileTrack;
                    {
                        const RowLoadsAllowed rowLoad;
                        playlist::doLoadPlaylist(list);
                    }
                    Trainer::fileTrack = FolderItem();
                    if (Trainer::intPlaylist == 0) {
                        Trainer::intPlaylist = 1;
                        checkPlayList();
                    }
                    break;
                }
                case LoadKind::Song:
                    break;
            }
        }

        if (Trainer::fileTrack.isNil()) {
            resetButtons();
            return;
        }

        Trainer::fileMovie = Trainer::fileTrack;
        if (!loopLoad) {
            clearPlayer();
            resetButtons();
        }
        // The song that stays in the player through a loop file's opening
        // no longer moves the marks the loop file set.
        endLengthWatch(*this);
        std::string notLoaded;
        const TrackOpening opening = loadTrack(Trainer::fileTrack, &notLoaded);
        if (opening == TrackOpening::Abandoned) return;
        if (opening == TrackOpening::NotLoaded) {
            Trainer::tmpError = "Could not import audio data.";
            if (!notLoaded.empty()) Trainer::tmpError += kEndOfLine + notLoaded;
        } else {
            platform::MoviePlayer& player = MoviePlayer1->player();
            // The decoded length where it is known at once, otherwise the
            // container's estimate until the measurement arrives.
            const std::optional<double> known = measuredSongLength();
            const double duration = known ? *known : player.Duration();
            if (loopLoad) {
                // The loop file's marks and length held to the song as it is
                // known now, and again to its measured length when that comes.
                const engine::StoredMarks stored = engine::currentMarks();
                if (known)
                    engine::holdMarksToMeasured(
                        stored, MoviePlayer1->Movie()->EstimatedDurationMBS(), *known);
                else
                    engine::holdMarks(duration);
                selectPlayedSection(player);
                WaveformCanvas1->inMarker = platform::RatioOrZero(Trainer::intSelStart, duration);
                WaveformCanvas1->outMarker = platform::RatioOrZero(Trainer::intSelEnd, duration);
                highlightMarks();
                if (!known) followSongLength(MoviePlayer1->Movie(), stored);
            } else {
                player.SetSelStart(0);
                player.SetSelLength(duration);
                Trainer::intSelStart = 0;
                Trainer::intSelEnd = duration;
                Trainer::intLength = platform::SaturatingInt32(duration);
                Trainer::intPlaying = 0;
                Trainer::intPitch = 0;
                Trainer::intSpeed = 1.0;
                Trainer::intCleared = 0;
                if (!known) followSongLength(MoviePlayer1->Movie(), std::nullopt);
            }
            updateScreen();
            // The song's hash key, its cached waveform or a build follow in
            // the background: the song plays meanwhile.
            if (!waveformOf(*this).loadSongWaveForm(Trainer::fileTrack)) {
                Trainer::tmpError +=
                    kEndOfLine +
                    "There was a problem exporting the waveform or importing the audio data.";
            }
            playlist::clearPlaying();
        }
        doLoad2();
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "An unexpected error occurred.";
    }
    // Nothing half loaded stays behind.
    Trainer::boolTrackLoaded = false;
    clearPlayer();
    resetButtons();
    platform::MsgBox("Error Loading Track:" + kEndOfLine + failure);
}

void frmMainWindow::doLoad2() {
    sortButtons();
    Trainer::intOffset = -1;
    Trainer::intPlayType = PlayType::Stopped;
    if (!MoviePlayer1->HasMovie() && Trainer::tmpError.empty()) {
        Trainer::tmpError = "Unable to import audio file.";
    }
    // A valid file that holds no sample (a WAV without data) has nothing to play.
    if (MoviePlayer1->HasMovie() && Trainer::tmpError.empty() &&
        MoviePlayer1->Movie()->KnownDurationMBS() == 0.0) {
        Trainer::tmpError = noSoundIn(*MoviePlayer1->Movie());
    }
    if (!Trainer::tmpError.empty()) {
        // Gone before the box shows: its event loop would run the watch for
        // the song's length, which would refuse the song a second time.
        const std::string message = "Error Loading Track:" + kEndOfLine + Trainer::tmpError;
        clearPlayer();
        resetButtons();
        platform::MsgBox(message);
        return;
    }
    platform::MoviePlayer& player = MoviePlayer1->player();
    player.SetPosition(0);
    labPosition->SetText(Trainer::getTimecode(player.Position()));
    WaveformCanvas1->pointerPercentage =
        platform::RatioOrZero(player.Position(), player.Duration());
    WaveformCanvas1->Redraw();
    setSettings();
    resetButtons();
    positionSliders();
    Trainer::boolTrackLoaded = true;
    Trainer::fileTrackBackup = Trainer::fileTrack;
    const std::string shown = labTrackName->Text();
    Trainer::strLoadFileBackup =
        shown.size() > kFilenamePrefixLength ? shown.substr(kFilenamePrefixLength) : std::string();
    menuEnable();
}

// The opening of a file as a song reads its header, or the whole of it,
// inside FFmpeg, which nothing cancels: on a worker, with nothing of the
// load's own, since the program's end leaves it to finish alone.
frmMainWindow::TrackOpening frmMainWindow::loadTrack(const FolderItem& file, std::string* why) {
    struct Opened {
        std::shared_ptr<platform::Movie> movie;
        std::string why;
    };
    std::optional<Opened> opened =
        platform::ResultFromWorker<Opened>(kSongOpenThreadName, [file, quality = renderQuality()] {
            Opened song;
            song.movie = platform::Movie::Open(file, quality, &song.why);
            return song;
        });
    if (!opened) return TrackOpening::Abandoned;
    if (why) *why = std::move(opened->why);
    platform::MoviePlayer& player = MoviePlayer1->player();
    if (!opened->movie || !player.SetMovie(std::move(opened->movie), why)) {
        player.SetMovie(nullptr);
        return TrackOpening::NotLoaded;
    }
    return TrackOpening::Loaded;
}

void frmMainWindow::clearPlayer() {
    MoviePlayer1->player().SetMovie(nullptr);
    MoviePlayerW->SetMovie(nullptr);
    MoviePlayerW->m.reset();
    Trainer::tmpM.reset();
    // A build of the previous song's waveform must not land on the empty strip.
    stopWaveThread();
    // A value typed for the song that went, or a slider editing it, goes too.
    cancelInput();
    closeSlider();

    labTrackName->SetText("Filename: <none loaded> ");
    labTrackInfo->SetText("Sample Rate: " + kEndOfLine + "Sample Size: ");

    Trainer::intPlaying = 0;
    Trainer::intPitch = 0;
    Trainer::intSpeed = 1.0;
    Trainer::intCleared = 0;
    Trainer::intRepeat = 0;

    WaveformCanvas1->ShowEmptyStrip();

    Trainer::intOffset = -1;
    Trainer::intPlayType = PlayType::Stopped;

    for (int i = 0; i <= SkinButtonIndex::SaveLoop; ++i) setSkinButton(*this, i, false);
    setSkinButton(*this, SkinButtonIndex::ClearMarks, true);
    setSkinButton(*this, SkinButtonIndex::Pause, true);

    menuDisable();
    updateScreen();
}

void frmMainWindow::checkShowWave() {}
