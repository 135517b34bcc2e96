#pragma once
// The main window: the program's one skinned window and the owner of every
// control through which the user plays a song. Its layout (the creation
// steps) lives in mainwindow/; its behaviour (handlers and methods) in
// playback/ and, for the playlist list, in playlist/.
// GUI thread only; the playback drivers call its verbs there too.

#include <memory>
#include <optional>
#include <string>

#include "engine/PlayerConstants.h"
#include "engine/StoredValues.h"
#include "engine/WaveformCanvas.h"
#include "mainwindow/MoviePlayerControl.h"
#include "mainwindow/WaveformPlayerControl.h"
#include "platform/files/FolderItem.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ControlArray.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"

// The class of the song player.
using MoviePlayer = MoviePlayerControl;

class frmMainWindow : public platform::Window {
  public:
    using Canvas = platform::Canvas;
    using StaticText = platform::StaticText;
    using Timer = platform::Timer;
    using FolderItem = platform::FolderItem;
    template <class T>
    using ControlArray26 = platform::ControlArray<T, SkinButtonIndex::Count>;

    frmMainWindow();

    // Controls, by design name.
    MoviePlayer* MoviePlayer1 = nullptr;
    WaveformPlayerControl* MoviePlayerW = nullptr;
    WaveformCanvas* WaveformCanvas1 = nullptr;
    platform::ListBox* lstPlaylist = nullptr;
    platform::TextField* txtInput = nullptr;
    platform::BevelButton* BevelButton1 = nullptr;
    StaticText* labSelStart = nullptr;
    StaticText* labSelEnd = nullptr;
    StaticText* labTrackInfo = nullptr;
    StaticText* labCents = nullptr;
    StaticText* labSemi = nullptr;
    StaticText* labTempo = nullptr;
    StaticText* labPosition = nullptr;
    StaticText* labTrackName = nullptr;
    StaticText* labInOut = nullptr;
    Canvas* imgGreenLight = nullptr;
    Canvas* imgYellowLight = nullptr;
    Canvas* imgGreyLight = nullptr;
    Canvas* imgSliderRed = nullptr;
    Canvas* imgSliderTreble = nullptr;
    Canvas* imgSliderTreble1 = nullptr;
    Canvas* imgSliderBlue = nullptr;
    ControlArray26<Canvas> imgButton;
    ControlArray26<Canvas> imgButtonNorm;
    ControlArray26<Canvas> imgButtonHigh;
    ControlArray26<Canvas> imgButtonDown;
    ControlArray26<Canvas> imgLeftVU;
    ControlArray26<Canvas> imgRightVU;
    Timer* Timer1 = nullptr;
    Timer* Timer3 = nullptr;
    Timer* Timer4 = nullptr;
    Timer* tmrSlider = nullptr;
    Timer* waveTimer = nullptr;

    // 1. Creation steps (mainwindow/frmMainLayout.cpp).
    void Layout() override;
    void CreateControls() override;

    // 2. Control event handlers.
    void MoviePlayer1_Stop();
    bool labSelStart_MouseDown(int x, int y);
    void labSelStart_MouseUp(int x, int y);
    bool labSelEnd_MouseDown(int x, int y);
    void labSelEnd_MouseUp(int x, int y);
    bool imgButton_MouseDown(int index, int x, int y);
    void imgButton_MouseUp(int index, int x, int y);
    bool imgSliderRed_MouseDown(int x, int y);
    void imgSliderRed_MouseUp(int x, int y);
    void imgSliderRed_MouseDrag(int x, int y);
    void imgSliderTreble_MouseDrag(int x, int y);
    bool imgSliderTreble_MouseDown(int x, int y);
    void imgSliderTreble_MouseUp(int x, int y);
    bool imgSliderTreble1_MouseDown(int x, int y);
    void imgSliderTreble1_MouseDrag(int x, int y);
    void imgSliderTreble1_MouseUp(int x, int y);
    bool imgSliderBlue_MouseDown(int x, int y);
    void imgSliderBlue_MouseDrag(int x, int y);
    void imgSliderBlue_MouseUp(int x, int y);
    void Timer1_Action();
    void labCents_MouseEnter();
    void labCents_MouseExit();
    void labCents_MouseMove(int x, int y);
    void labCents_MouseUp(int x, int y);
    bool labCents_MouseDown(int x, int y);
    void labSemi_MouseEnter();
    void labSemi_MouseExit();
    void labSemi_MouseMove(int x, int y);
    bool labSemi_MouseDown(int x, int y);
    void labSemi_MouseUp(int x, int y);
    void labTempo_MouseExit();
    void labTempo_MouseEnter();
    void labTempo_MouseMove(int x, int y);
    void labTempo_MouseUp(int x, int y);
    bool labTempo_MouseDown(int x, int y);
    void WaveformCanvas1_HeadMoved();
    bool lstPlaylist_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    bool lstPlaylist_CellTextPaint(platform::Graphics& g, int row, int column, int x, int y);
    void lstPlaylist_GotFocus();
    bool lstPlaylist_DragReorderRows(int newPosition, int parentRow);
    void lstPlaylist_DoubleClick();
    bool lstPlaylist_CellClick(int row, int column, int x, int y);
    void lstPlaylist_CellAction(int row, int column);
    bool lstPlaylist_MouseDown(int x, int y);
    void lstPlaylist_MouseEnter();
    void lstPlaylist_MouseExit();
    void Timer3_Action();
    void Timer4_Action();
    void tmrSlider_Action();
    bool txtInput_KeyDown(const std::string& key);
    void BevelButton1_Action();
    void waveTimer_Action();

    // 3. Window event handlers.
    void Event_Open() override;
    bool Event_CancelClose() override;
    void Event_Close() override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_DropObject(platform::DragItem& obj, int action) override;
    void Event_Moved() override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Activate() override;
    void Event_EnableMenuItems() override;

    // 4. Methods.
    void updateScreen();
    void playAudio();
    void updateVU(int left, int right);
    void setTreble(int treble);
    void setBass(int bass);
    void setPan(int balance);
    void doReverse();
    void doPause();
    void doPlay();
    void doMarks();
    void doRepeat();
    void doMinusSpeed();
    void doPlusSpeed();
    void doMinusSemi();
    void doPlusSemi();
    void doMinusCent();
    void doPlusCent();
    void doClear();
    void doMarkOut();
    void doMarkIn();
    void doMenu();
    void doLoad();
    void doSave();
    void highlightControl(int n);
    void updatePitch(int cents);
    void highlightMarks();
    void clearPlayer();
    void resetButtons();
    void doLoad2();
    void setSettings();
    void savePrefs();
    void loadPrefs();
    void positionSliders();
    FolderItem loadLoop(const FolderItem& loopFile);
    void sortButtons();
    void checkPlayList();
    void checkShowWave();
    void checkHash(const std::string& hash);
    // How the opening of a song ended (loadTrack).
    enum class TrackOpening {
        Loaded,     // the song is in the player
        NotLoaded,  // it is no song, or the player cannot take it: the player is empty
        Abandoned,  // the program ended while it opened: nothing more is done
    };
    // Opens file as the song, on a worker of its own while the window
    // answers, and puts it into the song player. A song the player cannot
    // take gives its reason in *why.
    TrackOpening loadTrack(const FolderItem& file, std::string* why = nullptr);
    // The loaded song's measured length once known, which the player then
    // takes for the song's length (until a decoder meets its end); nothing
    // while the measurement runs.
    std::optional<double> measuredSongLength();
    // Until movie's measured length arrives the load shows the container's
    // estimate; then the length becomes the measured one, and the marks the
    // load set follow it unless the user has changed them meanwhile: the
    // whole song's section, or a loop file's or playlist row's marks as
    // stored (storedMarks) held to it. A mark out still at the estimated end
    // follows it whatever the user did to the mark in; one the user set
    // stays. The playing playlist row then keeps the measured length and
    // section.
    void followSongLength(const std::shared_ptr<platform::Movie>& movie,
                          const std::optional<engine::StoredMarks>& storedMarks);
    void resetVU();
    void setSpeed(int percent);
    void setSemi(int semitones);
    void setCent(int cents);
    void doPlusInFrame();
    void doMinusInFrame();
    void doPlusOutFrame();
    void doMinusOutFrame();
    void closeSlider();
    void resetSemi();
    void resetCent();
    void resetSpeed();
    void resetAll();
    void menuEnable();
    void menuDisable();
    void showInput(int top, int left, int height, int width, const std::string& inputType,
                   const std::string& text);
    void sortInput();
    // Hides an open in-place entry without applying what was typed.
    void cancelInput();
    // The playlist-settings step that follows every skin-button action, knob
    // release, key and direct value change: while the playlist is shown and a
    // row carries the playing mark, that row takes the loaded song's
    // settings. Nothing without a song.
    void storePlaylistSettings();
    void exportAudio();
    void stopWaveThread();

    // The tempo (rate, negative backwards) and the pitch handed to the song
    // player, held to the player's ranges (values read from files may lie
    // outside them). The pitch needs a song; without one it is skipped.
    void applyTempo();
    void applyPitch();

  private:
    // A pending move to the next playlist row, armed by the Stop event at
    // the end of a playlist song; the song it was armed for.
    bool advanceArmed_ = false;
    std::weak_ptr<platform::Movie> advanceSong_;
    // Drops an armed move to the next row (a play or a load by the user, or
    // Reverse ending the lights' fall, took over).
    void cancelAdvance();

    // Creation steps by group of controls.
    void createSkinButtons();
    void createPlayers();
    void createWaveformStrip();
    void createMeters();
    void createKnobs();
    void createLabels();
    void createPlaylist();
    void createTimers();
    void createEntryField();
    void createExportButton();
};

// The main window, created (with its whole creation sequence, the Open event
// included) on the first call; the same window on every later call.
frmMainWindow* frmMain();
// True once frmMain() has built the window.
bool frmMainBuilt();
