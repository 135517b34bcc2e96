/*
 * Paints the main window's fixed background picture: raised modules, the display screen, sunken
 * readouts, sockets under round buttons, knob slots with their scales, the unlit meters, the
 * playlist well and the captions. Backdrop fills a window-sized picture with the panel colour and
 * calls the drawing steps in that order. Each later step paints over the earlier ones, so the
 * captions end up on top. Placement comes from the constants here and from Layout's button, knob,
 * meter and playlist positions. The caller supplies the unlit light image that fills every meter
 * slot.
 */
#include "Backdrop.h"

#include <QPainter>
#include <array>

#include "Layout.h"
#include "Painting.h"
#include "Palette.h"

namespace skin {
namespace {

// Raised sections holding the controls.
constexpr std::array<QRect, 6> kModules = {{
    {10, 142, 280, 82},    // transport
    {10, 228, 68, 116},    // menu, load, save
    {86, 228, 204, 116},   // marks
    {298, 142, 164, 202},  // tempo and pitch
    {470, 12, 266, 332},   // tone, volume, pan and the meters
    {752, 12, 238, 332},   // playlist
}};

// The display screen. Its bottom at 134 leaves an 8-pixel gap above the transport module at 142.
constexpr QRect kDisplay{20, 12, 436, 122};

// Sunken readouts behind the value labels, each with its caption on top.
struct Readout {
    QRect box;
    const char* caption;
    QRect captionRect;
};

// Each caption rect sits 2 pixels inside the top of its box, so the caption is drawn over the
// sunken screen.
constexpr std::array<Readout, 5> kReadouts = {{
    {{134, 246, 108, 40}, "MARK IN", {140, 248, 78, 11}},
    {{134, 290, 108, 40}, "MARK OUT", {140, 292, 78, 11}},
    {{375, 164, 78, 40}, "TEMPO", {375, 166, 78, 11}},
    {{375, 247, 78, 39}, "SEMI-TONES", {375, 249, 78, 11}},
    {{375, 291, 78, 39}, "CENTS", {375, 293, 78, 11}},
}};

struct Caption {
    QRect rect;
    const char* text;
    Qt::Alignment align;
};

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Section and control captions.
const std::array<Caption, 17> kCaptions = {{
    {{10, 208, 64, 11}, "REVERSE", kCentre},
    {{66, 208, 48, 11}, "PAUSE", kCentre},
    {{114, 208, 48, 11}, "PLAY", kCentre},
    {{162, 208, 48, 11}, "MARKS", kCentre},
    {{227, 208, 56, 11}, "REPEAT", kCentre},
    {{241, 285, 43, 11}, "CLEAR", kCentre},
    {{308, 148, 140, 11}, "SPEED", kLeft},
    {{308, 231, 140, 11}, "PITCH", kLeft},
    {{485, 20, 61, 11}, "BASS", kCentre},
    {{547, 20, 61, 11}, "TREBLE", kCentre},
    {{618, 20, 67, 11}, "VOLUME", kCentre},
    {{686, 20, 15, 11}, "L", kCentre},
    {{702, 20, 15, 11}, "R", kCentre},
    {{516, 280, 61, 11}, "PAN", kCentre},
    {{474, 306, 12, 11}, "L", kCentre},
    {{608, 306, 12, 11}, "R", kCentre},
    {{764, 17, 140, 11}, "PLAYLIST", kLeft},
}};

// The one font that every section and control caption shares.
QFont captionFont() { return SkinFont(8, true, 112); }

void drawModules(QPainter& p) {
    for (const QRect& r : kModules) DrawModule(p, r);
    // The transport keys and repeat stand apart.
    p.setPen(QPen(kModuleEdge, 1));
    // The half-pixel x keeps the 1-pixel line on a single pixel column instead of smearing it over
    // two.
    p.drawLine(QPointF(220.5, 154), QPointF(220.5, 214));
}

void drawDisplay(QPainter& p) {
    DrawScreen(p, kDisplay, 6);
    // A hairline under the song's name, and a frame around the waveform strip.
    p.setPen(QPen(kScreenEdge, 1));
    p.drawLine(QPointF(29, 44.5), QPointF(447, 44.5));
    // Clears the brush so the waveform frame is only outlined, whatever brush is current.
    p.setBrush(Qt::NoBrush);
    // Pushed 1.5 pixels outward so the frame lies outside the strip and its 1-pixel pen stays on
    // whole pixels.
    p.drawRect(QRectF(kWaveformStrip).adjusted(-1.5, -1.5, 1.5, 1.5));
    // A dim, right-aligned caption in the display's lower right, ending 8 pixels short of its
    // right edge at 456.
    DrawText(p, QRect(300, 122, 148, 11), QStringLiteral("PRACTELLO"), SkinFont(8, true, 130),
             kCaptionDim, kRight);
}

void drawReadouts(QPainter& p) {
    for (const Readout& r : kReadouts) {
        DrawScreen(p, r.box, 4);
        DrawText(p, r.captionRect, QString::fromLatin1(r.caption), SkinFont(7, true, 112),
                 kCaptionDim);
    }
}

// A dark socket behind every round button, a little larger than its face.
void drawSockets(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    for (const ButtonPlace& b : kButtons) {
        if (b.shape != ButtonShape::Round && b.shape != ButtonShape::SmallRound) continue;
        QRectF r(b.rect);
        // Uses half the shorter side plus half a pixel, so a 40 by 40 button gets a 20.5 radius.
        // The centre drops half a pixel so the socket's rim shows a little more below the face.
        double radius = std::min(r.width(), r.height()) / 2.0 + 0.5;
        p.drawEllipse(r.center() + QPointF(0, 0.5), radius, radius);
    }
}

void drawCaptions(QPainter& p) {
    for (const Caption& c : kCaptions)
        DrawText(p, c.rect, QString::fromLatin1(c.text), captionFont(), kCaption, c.align);
}

// Scale ticks beside a vertical travel: count steps from top to bottom.
void verticalTicks(QPainter& p, int left, int width, double top, double bottom, int steps,
                   int majorEvery) {
    for (int k = 0; k <= steps; ++k) {
        // Rounded to a whole row. With 10 steps and a major tick every 5, the majors fall at the
        // top, the middle and the bottom.
        int y = static_cast<int>(top + (bottom - top) * k / steps + 0.5);
        bool major = k % majorEvery == 0;
        // Minor ticks fill only the right half. For width 6 they start 3 pixels in and are 3 wide.
        p.fillRect(major ? left : left + width / 2, y, major ? width : width - width / 2, 1,
                   major ? kCaption : kCaptionDim);
    }
}

// The slot a knob slides in, and its scale. A knob's middle marks its value.
void drawKnobTrack(QPainter& p, const KnobPlace& k) {
    p.save();
    p.setPen(QPen(kShadow, 1));
    p.setBrush(kTrack);
    if (k.vertical) {
        double cx = k.rect.left() + k.rect.width() / 2.0;
        // travelFrom and travelTo place the knob's leading edge, so adding half its size gives the
        // track points its middle passes through.
        double first = k.travelFrom + k.rect.height() / 2.0;
        double last = k.travelTo + k.rect.height() / 2.0;
        // The slot runs 7 pixels past each end of the travel, so the knob's middle stays clear of
        // the rounded ends.
        p.drawRoundedRect(QRectF(cx - 3, first - 7, 6, last - first + 14), 3, 3);
        // Ticks are 1-pixel fills and stay sharp without antialiasing. The restore at the end
        // switches it back on, along with the pen and brush.
        p.setRenderHint(QPainter::Antialiasing, false);
        verticalTicks(p, k.rect.left() - 8, 6, first, last, 10, 5);
        verticalTicks(p, k.rect.right() + 3, 6, first, last, 10, 5);
    } else {
        double cy = k.rect.top() + k.rect.height() / 2.0;
        double first = k.travelFrom + k.rect.width() / 2.0;
        double last = k.travelTo + k.rect.width() / 2.0;
        p.drawRoundedRect(QRectF(first - 7, cy - 2.5, last - first + 14, 5), 2.5, 2.5);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Nine ticks over the travel, with majors at 0, 4 and 8: both ends and the middle.
        for (int k8 = 0; k8 <= 8; ++k8) {
            int x = static_cast<int>(first + (last - first) * k8 / 8.0 + 0.5);
            bool major = k8 % 4 == 0;
            // Majors span 5 rows from top - 6 and minors 3 rows from top - 4, so both end on the
            // same row, two above the knob.
            p.fillRect(x, k.rect.top() - (major ? 6 : 4), 1, major ? 5 : 3,
                       major ? kCaption : kCaptionDim);
        }
    }
    p.restore();
}

// Value marks: "+", "0" and "-" for the tone knobs, levels for the volume.
void drawScaleLabels(QPainter& p) {
    QFont f = SkinFont(8, true, 100);
    for (const KnobPlace* k : {&kBass, &kTreble}) {
        double first = k->travelFrom + k->rect.height() / 2.0;
        double last = k->travelTo + k->rect.height() / 2.0;
        double mid = k->detent + k->rect.height() / 2.0;
        // Labels sit in a 10-pixel column 20 pixels left of the knob. Each is 12 high and centred
        // on its track point: + at the travelFrom end, 0 at the detent and the minus at the
        // travelTo end.
        int x = k->rect.left() - 20;
        DrawText(p, QRectF(x, first - 6, 10, 12), QStringLiteral("+"), f, kCaptionDim);
        DrawText(p, QRectF(x, mid - 6, 10, 12), QStringLiteral("0"), f, kCaptionDim);
        DrawText(p, QRectF(x, last - 6, 10, 12), QString(QChar(0x2212)), f, kCaptionDim);
    }
    double first = kVolume.travelFrom + kVolume.rect.height() / 2.0;
    double last = kVolume.travelTo + kVolume.rect.height() / 2.0;
    int x = kVolume.rect.left() - 24;
    // The volume numbers right-align in a 14-pixel column ending 10 pixels left of the knob: 10 at
    // travelFrom, 0 at travelTo and 5 midway.
    DrawText(p, QRectF(x, first - 6, 14, 12), QStringLiteral("10"), f, kCaptionDim, kRight);
    DrawText(p, QRectF(x, (first + last) / 2 - 6, 14, 12), QStringLiteral("5"), f, kCaptionDim,
             kRight);
    DrawText(p, QRectF(x, last - 6, 14, 12), QStringLiteral("0"), f, kCaptionDim, kRight);
}

// The meters' well with every light unlit, and a scale beside them.
void drawMeters(QPainter& p, const QImage& greyLight) {
    // Light kVuLights - 1 gives the well's top and light 0 its bottom, so the last light is the
    // top one. The well leaves 3 pixels around both columns.
    QRect well(kVuLeftX - 3, vuLightTop(kVuLights - 1) - 3,
               kVuRightX + kLightSize.width() - kVuLeftX + 6,
               vuLightTop(0) + kLightSize.height() - vuLightTop(kVuLights - 1) + 6);
    DrawScreen(p, well, 3);
    p.save();
    for (int i = 0; i < kVuLights; ++i) {
        p.drawImage(kVuLeftX, vuLightTop(i), greyLight);
        p.drawImage(kVuRightX, vuLightTop(i), greyLight);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // A short dim tick at every fifth light from light 0, level with that light's middle.
    for (int i = 0; i < kVuLights; i += 5) {
        int y = vuLightTop(i) + kLightSize.height() / 2;
        p.fillRect(well.right() + 3, y, 5, 1, kCaptionDim);
    }
    // A longer, brighter tick marks the top light.
    int top = vuLightTop(kVuLights - 1) + kLightSize.height() / 2;
    p.fillRect(well.right() + 3, top, 7, 1, kCaption);
    p.restore();
}

// The list's screen gets a 2-pixel margin on every side.
void drawPlaylistPanel(QPainter& p) { DrawScreen(p, kPlaylistList.adjusted(-2, -2, 2, 2), 3); }

}  // namespace

QImage Backdrop(const QImage& greyLight) {
    QImage image = NewPicture(kWindowWidth, kWindowHeight, kPanel);
    QPainter p(&image);
    Smooth(p);
    drawModules(p);
    drawDisplay(p);
    drawReadouts(p);
    drawSockets(p);
    for (const KnobPlace& k : kKnobs) drawKnobTrack(p, k);
    drawScaleLabels(p);
    drawMeters(p, greyLight);
    drawPlaylistPanel(p);
    // Drawn last, so no module, screen or socket covers the captions.
    drawCaptions(p);
    return image;
}

}  // namespace skin
