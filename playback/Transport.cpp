// Play, pause, reverse, play marks, repeat and the end of play; the lit
// states after a load and the sound settings a song receives. All on the GUI
// thread.
//
// The sound engine plays the marked section itself: it wraps from the mark
// out to the mark in sample-exactly with repeat on, and holds in silence at
// the mark out without it; the loop driver then makes the decisions that
// follow (engine/loopThread.h).

#include <algorithm>
#include <map>
#include <memory>

#include "engine/MarkSection.h"
#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "engine/loopThread.h"
#include "engine/playThread.h"
#include "mainwindow/frmMain.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/text/Text.h"
#include "playback/MainWindowPlaybackPorts.h"
#include "playback/PlayedSection.h"
#include "playlist/playlist.h"

namespace {

// The playback drivers' view of a main window and of the playlist, alive as
// long as the window (the program has one; tests make many).
struct DriverPorts {
    explicit DriverPorts(frmMainWindow& w) : window(w), playlist(w) {}
    MainWindowPlaybackPorts window;
    PlaylistDriverQueries playlist;
};

DriverPorts& portsOf(frmMainWindow& w) {
    static std::map<const frmMainWindow*, std::unique_ptr<DriverPorts>> all;
    std::unique_ptr<DriverPorts>& entry = all[&w];
    if (!entry) {
        entry = std::make_unique<DriverPorts>(w);
        QObject::connect(&w, &QObject::destroyed, [p = &w] { all.erase(p); });
    }
    return *entry;
}

int playerVolume() { return std::clamp(Trainer::intVolume, 0, 256); }

}  // namespace

engine::MarkSection selectPlayedSection(platform::MoviePlayer& player) {
    const engine::MarkSection section =
        engine::playedSection(Trainer::intSelStart, Trainer::intSelEnd, player.Duration());
    if (section.wholeSong) {
        player.SelectAllMBS();
    } else {
        player.SetSelection(section.start, section.end - section.start);
    }
    return section;
}

// Starts the player with the current tempo, pitch and volume (set before it
// starts, so that it starts in the right direction at once), then the
// drivers. Without a song nothing starts.
void frmMainWindow::playAudio() {
    platform::MoviePlayer& player = MoviePlayer1->player();
    if (!MoviePlayer1->Movie()) return;
    applyTempo();
    applyPitch();
    player.SetVolume(playerVolume());
    player.Play();
    updateScreen();
    Trainer::intPlaying = 1;
    // The drivers go with the window at the latest.
    DriverPorts& ports = portsOf(*this);
    if (Trainer::intShowVU == 1) engine::playThread::Start(ports.window)->setParent(this);
    engine::loopThread::Start(ports.window, ports.playlist)->setParent(this);
}

void frmMainWindow::doReverse() {
    if (!MoviePlayer1->Movie()) return;
    Timer1->SetMode(Timer::kOff);
    cancelAdvance();
    if (Trainer::intReverse == 0 && Trainer::intPlaying == 1) Trainer::intPlaying = 0;
    MoviePlayer1->player().SetPlaySelectionMBS(false);
    Trainer::intReverse = 1;
    if (Trainer::intPlaying == 0) {
        Trainer::intPlayType = PlayType::Play;
        playAudio();
    }
}

void frmMainWindow::doPause() {
    Trainer::intPlaying = 0;
    Trainer::intPlayType = PlayType::Stopped;
    MoviePlayer1->player().Stop();
}

void frmMainWindow::doPlay() {
    if (!MoviePlayer1->Movie()) return;
    cancelAdvance();
    if (Trainer::intReverse == 1 && Trainer::intPlaying == 1) Trainer::intPlaying = 0;
    Trainer::intReverse = 0;
    Trainer::intPlayType = PlayType::Play;
    MoviePlayer1->player().SetPlaySelectionMBS(false);
    if (Trainer::intPlaying == 0) playAudio();
}

void frmMainWindow::doMarks() {
    platform::MoviePlayer& player = MoviePlayer1->player();
    if (!MoviePlayer1->Movie()) return;
    cancelAdvance();
    if (Trainer::intReverse == 1 && Trainer::intPlaying == 1) Trainer::intPlaying = 0;
    if (Trainer::intSelStart == -1 || Trainer::intSelEnd == -1) {
        Trainer::intSelStart = 0;
        Trainer::intSelEnd = player.Duration();
        Trainer::intLength = platform::SaturatingInt32(player.Duration());
        Trainer::intCleared = 0;
    }
    const engine::MarkSection section = selectPlayedSection(player);
    player.SetLoopSelection(Trainer::intRepeat == 1);
    player.SetPlaySelectionMBS(true);
    player.SetPosition(section.start);
    Trainer::intReverse = 0;
    Trainer::intPlayType = PlayType::PlayMarks;
    if (Trainer::intPlaying == 0) playAudio();
}

void frmMainWindow::doRepeat() {
    Trainer::intRepeat = Trainer::intButton[SkinButtonIndex::Repeat];
    MoviePlayer1->player().SetLoopSelection(Trainer::intRepeat == 1);
}

// The player stopped: at the song's end (its start backwards) or after Stop.
void frmMainWindow::MoviePlayer1_Stop() {
    platform::MoviePlayer& player = MoviePlayer1->player();
    if (Trainer::intPlaylist == 1 && playlist::checkPlaylistPlaying() && Trainer::intRepeat != 1 &&
        !Trainer::boolMovingPlaylist &&
        playlist::getCurrentPlaying() != lstPlaylist->ListCount() - 1 &&
        !Trainer::boolPauseClicked) {
        Trainer::intSavePlaying = Trainer::intPlaying;
        Trainer::intSavePlayType = Trainer::intPlayType;
        Trainer::boolMovingPlaylist = true;
        advanceArmed_ = true;
        advanceSong_ = MoviePlayer1->Movie();
    }
    if (Trainer::intRepeat == 1 && Trainer::intPlayType != PlayType::Stopped) {
        // Backwards the song starts again from its exact end.
        if (Trainer::intReverse == 1) player.SetPosition(player.Duration());
        playAudio();
    } else {
        Trainer::intPlaying = 0;
        Timer1->SetMode(Timer::kMultiple);
        highlightControl(SkinButtonIndex::Pause);
    }
    Trainer::boolPauseClicked = false;
}

// After a stop: lets the VU lights fall, then makes an armed move to the
// next playlist row in the play mode that was running.
void frmMainWindow::Timer1_Action() {
    if (Trainer::intLastLeft != -1 || Trainer::intLastRight != -1) {
        updateVU(0, 0);
        return;
    }
    Timer1->SetMode(Timer::kOff);
    if (!advanceArmed_) return;
    // A song loaded since the move was armed has taken its place.
    const std::shared_ptr<platform::Movie> armedFor = advanceSong_.lock();
    if (!armedFor || armedFor != MoviePlayer1->Movie()) {
        cancelAdvance();
        return;
    }
    advanceArmed_ = false;
    advanceSong_.reset();
    Trainer::intPlaying = Trainer::intSavePlaying;
    Trainer::intPlayType = Trainer::intSavePlayType;
    Trainer::intSavePlaying = 0;
    Trainer::intSavePlayType = 0;
    playlist::playlistNext();
}

void frmMainWindow::cancelAdvance() {
    if (!advanceArmed_) return;
    advanceArmed_ = false;
    advanceSong_.reset();
    Trainer::boolMovingPlaylist = false;
    Trainer::intSavePlaying = 0;
    Trainer::intSavePlayType = 0;
}

void frmMainWindow::sortButtons() {
    for (int i = 0; i <= SkinButtonIndex::PlaylistExport; ++i) Trainer::intButton[i] = 0;
    Trainer::intButton[SkinButtonIndex::Pause] = 1;
    if (Trainer::intRepeat == 1) Trainer::intButton[SkinButtonIndex::Repeat] = 1;
    if (Trainer::intCleared == 1) {
        Trainer::intButton[SkinButtonIndex::MarkOut] = 1;
        Trainer::intButton[SkinButtonIndex::MarkIn] = 1;
    } else {
        Trainer::intButton[SkinButtonIndex::ClearMarks] = 1;
    }
    resetButtons();
}

void frmMainWindow::setSettings() {
    setTreble(Trainer::intTreble);
    setBass(Trainer::intBass);
    setPan(Trainer::intPan);
    MoviePlayer1->player().SetVolume(playerVolume());
}
