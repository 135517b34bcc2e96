/*
 * Shows mPicture, the song's waveform, scaled into the strip's inner rectangle, with mark lines, a
 * two-pixel playhead, a frame and an optional level scale, and turns presses and drags into seeks.
 * A press runs onMousePress, then Event_MouseDown, then SetPlayerPosition, which sets
 * pointerPercentage and the player's position and ends in Redraw. Redraw and ShowEmptyStrip only
 * set emptyStrip_ and repaint, and paintEvent then draws either the empty strip or Draw's
 * rendering. DrawStart and DrawEnd pick which picture columns are shown.
 */
#include "engine/WaveformCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "engine/SongPlayerPosition.h"
#include "engine/Trainer.h"
#include "engine/WavePictures.h"
#include "engine/WaveformCache.h"
#include "platform/gui/LongTask.h"

WaveformCanvas::WaveformCanvas(QWidget* parent, std::string name)
    : Canvas(parent, std::move(name)) {
    resize(418, 44);
}

WaveformCanvas::~WaveformCanvas() = default;

bool WaveformCanvas::bindEvent(std::string_view event, const platform::EventHandler& handler) {
    if (event == "Open") return platform::AssignHandler(Open, handler);
    if (event == "HeadMoved") return platform::AssignHandler(HeadMoved, handler);
    return false;
}

void WaveformCanvas::Event_Open() {
    // Margins are set before Open runs, so its handler already sees the 10-pixel inner rectangle.
    MarginBottom = MarginLeft = MarginRight = MarginTop = 10;
    if (Open) Open();
}

bool WaveformCanvas::Event_MouseDown(int x, int /*y*/) {
    // Without a loaded song the press is refused, and onMousePress then passes it on to the
    // window.
    if (!songPlayer_ || !songPlayer_->HasMovie()) return false;
    SetPlayerPosition(x);
    return true;
}

// There is no song check here: this is reached only while dragging_, which only a press accepted
// by Event_MouseDown sets.
void WaveformCanvas::Event_MouseDrag(int x, int /*y*/) {
    SetPlayerPosition(x);
    if (HeadMoved) HeadMoved();
}

// The strip handles the mouse itself: a press it takes (a song is loaded)
// seeks and starts a drag; a press it refuses goes on to the window.
void WaveformCanvas::onMousePress(QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    dragging_ = Event_MouseDown(p.x(), p.y());
    if (!dragging_) event.ignore();
}

void WaveformCanvas::onMouseMove(QMouseEvent& event) {
    if (!dragging_) {
        event.ignore();
        return;
    }
    const QPoint p = event.position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void WaveformCanvas::onMouseRelease(QMouseEvent&) { dragging_ = false; }

void WaveformCanvas::paintEvent(QPaintEvent*) {
    if (emptyStrip_) {
        platform::Picture empty(width(), height());
        auto g = empty.graphics();
        g->ForeColor = WaveBackgroundColor;
        g->FillRect(0, 0, width(), height());
        g->ForeColor = PenColor;
        g->DrawRect(0, 0, width(), height());
        // The graphics is released before the image is painted onto the widget, as the scoped
        // blocks in Draw do.
        g.reset();
        QPainter(this).drawImage(0, 0, empty.image());
        return;
    }
    if (!mPicture) return;  // nothing of its own to show
    platform::Picture target(width(), height());
    {
        auto g = target.graphics();
        Draw(*g);
    }
    QPainter(this).drawImage(0, 0, target.image());
}

void WaveformCanvas::Redraw() {
    emptyStrip_ = false;
    repaint();
}

void WaveformCanvas::ShowEmptyStrip() {
    emptyStrip_ = true;
    repaint();
}

int WaveformCanvas::columnOf(double fraction, int innerWidth, int pictureWidth) const {
    const double z = ZoomSetting;
    const double startZ = static_cast<double>(DrawStart * ZoomSetting);
    // With ZoomSetting 1 (Draw sets it) this is (fraction * pictureWidth - DrawStart) * innerWidth
    // / pictureWidth; e.g. fraction 0.5, picture 836, DrawStart 0 and inner width 398 give column
    // 199.
    const double v = (fraction * pictureWidth * z - startZ) * innerWidth / pictureWidth;
    // Only whole columns 0 .. innerWidth are drawn; anything else (NaN too) is not.
    if (!(v > -1.0 && v < innerWidth + 1.0)) return -1;
    // Truncation towards zero turns values above -1 into 0, so -0.5 still lands on column 0.
    return static_cast<int>(v);
}

void WaveformCanvas::Draw(platform::Graphics& g) {
    const int w = g.Width();
    const int h = g.Height();
    platform::Picture off(w, h);
    // Set before the picture check, so columnOf, called only further down, works with a zoom of 1.
    ZoomSetting = 1;
    if (!mPicture) return;

    const int iw = width() - MarginLeft - MarginRight;
    const int ih = height() - MarginTop - MarginBottom;
    const int pw = mPicture->Width();
    const int ph = mPicture->Height();
    {
        auto og = off.graphics();
        og->ForeColor = BackdropColor;
        og->FillRect(0, 0, w, h);
    }
    // Only picture columns DrawStart up to DrawEnd are stretched, smoothed, into the inner
    // rectangle; an empty range or inner size leaves just the backdrop.
    if (DrawEnd > DrawStart && iw > 0 && ih > 0) {
        QPainter p(&off.image());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(MarginLeft, MarginTop, iw, ih), mPicture->image(),
                    QRect(DrawStart, 0, DrawEnd - DrawStart, ph));
    }
    auto vertical = [&](int c, Color colour) {
        wave::drawColumnLine(off, MarginLeft + c, MarginTop, height() - MarginBottom, colour);
    };
    if (Trainer::intCleared == 1) {
        for (double mark : {inMarker, outMarker}) {
            const int c = columnOf(mark, iw, pw);
            if (c >= 0) vertical(c, MarkerColour);
        }
    }
    // The 2-pixel playhead: its column and the one to its left, so that it
    // stays in sight at the right inner edge.
    if (const int c = columnOf(pointerPercentage, iw, pw); c >= 0) {
        vertical(c - 1, PointerColor);
        vertical(c, PointerColor);
    }
    {
        auto og = off.graphics();
        og->ForeColor = PenColor;
        og->DrawRect(MarginLeft, MarginTop, iw, ih);
        if (DrawTicks) drawScale(*og, ih);
    }
    g.DrawPicture(off, 0, 0);
}

void WaveformCanvas::drawScale(platform::Graphics& g, int ih) {
    g.ForeColor = textColor;
    g.TextFont = TextFont == "System" ? std::string() : TextFont;
    g.TextSize = TextSize;
    g.Bold = true;
    const int levels[5] = {MarginTop, MarginTop + ih / 4, MarginTop + ih / 2,
                           MarginTop + (ih / 4) * 3, height() - MarginBottom};
    const char* labels[5] = {"100", "50", "0", "50", "100"};
    // Ticks run from the inner left edge back by a quarter of the margin (margin 10 gives x 7);
    // each label ends 2 pixels left of that, its baseline a quarter of its height below the level.
    const int xt = static_cast<int>(MarginLeft - MarginLeft / 4.0);
    for (int i = 0; i < 5; ++i) {
        g.DrawLine(MarginLeft, levels[i], xt, levels[i]);
        const int sw = g.StringWidth(labels[i]);
        const int sh = g.StringHeight(labels[i]);
        g.DrawString(labels[i], static_cast<int>(xt - sw - 2.0),
                     static_cast<int>(levels[i] + sh / 4.0));
    }
}

void WaveformCanvas::SetPlayerPosition(int x) {
    // Clamping to the inner rectangle makes a drag past either edge seek to the start or end of
    // the shown range.
    x = std::max(x, static_cast<int>(MarginLeft));
    x = std::min(x, width() - MarginRight);
    const int iw = width() - MarginLeft - MarginRight;
    if (myPlayer && mPicture && iw > 0) {
        const std::int32_t span = (x - MarginLeft) * (DrawEnd - DrawStart);
        // E.g. width 418, margins 10 (inner 398), DrawStart 0, DrawEnd 836: x 209 gives span 199 *
        // 836, i.e. 418 picture columns, so fraction 0.5.
        const double f =
            (DrawStart + static_cast<double>(span) / iw) / static_cast<double>(mPicture->Width());
        pointerPercentage = f;
        if (songPlayer_) {
            const double t = f * songPlayer_->Duration();
            if (songPlayer_->Position() != t) songPlayer_->SetPosition(t);
        }
    }
    // Redraw runs even when nothing moved, and it clears any empty-strip state.
    Redraw();
}

void WaveformCanvas::saveCachePicture(const platform::PicturePtr& pic, const std::string& key) {
    wave::saveCachePicture(pic, key, useWave);
}
