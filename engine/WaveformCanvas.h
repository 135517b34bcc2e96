#pragma once
// The waveform strip: shows the loaded song's waveform picture scaled into its
// inner rectangle, a line at the mark in and mark out while marks are set, the
// playhead and a frame; a press or drag on it moves the song player there.
// Marks and playhead are fractions of the song's duration that its users
// write, followed by Redraw. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MemoryModule.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Picture.h"

class WaveformPlayer;  // the hidden player of the legacy creation (media layer)

namespace platform {
class Movie;
class LongTaskRunner;
}  // namespace platform

namespace wave {
class SongPlayerPosition;
}

class WaveformCanvas : public platform::Canvas {
  public:
    using Color = platform::Color;

    explicit WaveformCanvas(QWidget* parent = nullptr, std::string name = "WaveformCanvas1");
    ~WaveformCanvas() override;

    std::string_view ClassName() const override { return "WaveformCanvas"; }

    // Properties, in their declared order (start values after the constructor).
    platform::PicturePtr mPicture;
    std::int32_t BitSize = 8;
    std::string lastError;
    MemoryModule::MemoryBlock SoundMemoryBlock;  // legacy sound: 72-byte header, then 8-bit samples
    std::int32_t SoundSampleRate = 0;
    std::int32_t divisor = 100;
    Color PenColor = 0x000000;
    Color WaveBackgroundColor = 0x000000;
    double pointerPercentage = 0.0;
    Color PointerColor = 0x000000;
    WaveformPlayer* myPlayer = nullptr;  // set by every load; seeking works only while set
    std::int32_t progressMax = 0;
    std::int32_t progressVal = 0;
    bool Midline = false;
    Color MidlineColor = 0x000000;
    std::int32_t MarginTop = 0;
    std::int32_t MarginBottom = 0;
    std::int32_t MarginLeft = 0;
    std::int32_t MarginRight = 0;
    Color BackdropColor = 0x000000;
    bool DrawTicks = false;
    std::int32_t TextSize = 10;
    std::string TextFont = "System";
    Color textColor = 0x000000;
    bool Scrollable = false;
    std::int32_t ZoomSetting = 0;
    std::int32_t DrawStart = 0;
    std::int32_t DrawEnd = 0;
    bool useWave = true;
    Color MarkerColour = 0x000000;
    double inMarker = 0.0;
    double outMarker = 0.0;

    // The song player that presses and drags move (frmMain.MoviePlayer1).
    void setSongPlayer(wave::SongPlayerPosition* player) { songPlayer_ = player; }
    // Shows the legacy creation's progress; the program's dialog by default.
    void setTaskRunner(platform::LongTaskRunner* runner) { taskRunner_ = runner; }

    // The control's opening: all four margins 10, then the Open event.
    void Event_Open();
    // A press at x: seeks there when the song player holds a song and then
    // claims the drag (true); otherwise false and nothing happens.
    bool Event_MouseDown(int x, int y);
    // A drag step to x: seeks there, then HeadMoved.
    void Event_MouseDrag(int x, int y);

    // Renders the whole view into g (nothing at all while there is no picture).
    void Draw(platform::Graphics& g);
    // Paints the view now.
    void Redraw();
    // Shows the empty strip (ground and frame) instead of the picture until
    // the next Redraw; the picture and the fractions stay (the unload).
    void ShowEmptyStrip();
    void INFO() {}
    // Legacy extraction: the sound of the trackIndex-th sound track of movie as
    // 8-bit mono at its whole-hertz rate into SoundMemoryBlock, after a header
    // of kSoundHeaderBytes (left zero: nothing reads it).
    static constexpr std::size_t kSoundHeaderBytes = 72;
    bool GetWave(std::int32_t trackIndex, std::int32_t startSec, std::int32_t lengthSec,
                 const std::shared_ptr<platform::Movie>& movie, bool showProgress);
    // Builds mPicture from the legacy sound or from Trainer::picWaveForm, and
    // repaints.
    void DrawWave();
    // Moves the playhead and the song to view column x.
    void SetPlayerPosition(int x);
    // Waveform-cache writer for the song with hash key `key`.
    void saveCachePicture(const platform::PicturePtr& pic, const std::string& key);

    // The view's own events: Open at the end of Event_Open; HeadMoved after a
    // drag step moved the playhead and the song.
    platform::ActionHandler Open;
    platform::ActionHandler HeadMoved;

  protected:
    bool bindEvent(std::string_view event, const platform::EventHandler& handler) override;
    void paintEvent(QPaintEvent* event) override;
    void onMousePress(QMouseEvent& event) override;
    void onMouseMove(QMouseEvent& event) override;
    void onMouseRelease(QMouseEvent& event) override;

  private:
    int columnOf(double fraction, int innerWidth, int pictureWidth) const;
    void drawScale(platform::Graphics& g, int innerHeight);

    wave::SongPlayerPosition* songPlayer_ = nullptr;
    platform::LongTaskRunner* taskRunner_ = nullptr;
    std::unique_ptr<platform::LongTaskRunner> ownRunner_;
    bool dragging_ = false;
    bool emptyStrip_ = false;
};
