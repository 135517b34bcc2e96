/*
 * Wraps QImage and QPainter. A Picture holds a 32-bit ARGB image. A Graphics paints on such an
 * image through a painter begun in its constructor and ended in its destructor, so it must not
 * outlive the image. Every drawing call reads ForeColor and the text settings as they are at that
 * moment. Colours move between 0xRRGGBB and Qt's QRgb by masking off or adding the alpha byte.
 */
#include "platform/gui/Picture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/text/Text.h"

namespace platform {

// 0x336699 gives red 0x33, green 0x66 and blue 0x99, fully opaque; any bits above the lower 24 are
// ignored.
QColor ToQColor(Color c) { return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }

// The palette is copied, changed and set back, so the widget's other roles keep their colours.
void SetPaletteColor(QWidget& widget, QPalette::ColorRole role, Color c) {
    QPalette p = widget.palette();
    p.setColor(role, ToQColor(c));
    widget.setPalette(p);
}

struct Graphics::Impl {
    QPainter painter;
    QImage* target;
};

Graphics::Graphics(QImage& target) : impl_(std::make_unique<Impl>()) {
    impl_->target = &target;
    impl_->painter.begin(&target);
}

Graphics::~Graphics() { impl_->painter.end(); }

int Graphics::Width() const { return impl_->target->width(); }
int Graphics::Height() const { return impl_->target->height(); }

void Graphics::FillRect(int x, int y, int w, int h) {
    // A zero or negative width or height draws nothing.
    if (w > 0 && h > 0) impl_->painter.fillRect(x, y, w, h, ToQColor(ForeColor));
}

// Four strips one pixel thick, all inside the rectangle: with w 3 and h 2 the top row is y and the
// bottom row is y + 1.
void Graphics::DrawRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    QColor c = ToQColor(ForeColor);
    impl_->painter.fillRect(x, y, w, 1, c);
    impl_->painter.fillRect(x, y + h - 1, w, 1, c);
    impl_->painter.fillRect(x, y, 1, h, c);
    impl_->painter.fillRect(x + w - 1, y, 1, h, c);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    QPainter& p = impl_->painter;
    p.setPen(QPen(ToQColor(ForeColor), 1));
    // Turning antialiasing off also holds for this painter's later drawing.
    p.setRenderHint(QPainter::Antialiasing, false);
    // A line whose ends are the same point is filled as a single pixel.
    if (x1 == x2 && y1 == y2) {
        p.fillRect(x1, y1, 1, 1, ToQColor(ForeColor));
    } else {
        p.drawLine(x1, y1, x2, y2);
    }
}

// Points outside the image are ignored, and the alpha byte is forced to opaque.
void Graphics::Pixel(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < Width() && y < Height())
        impl_->target->setPixel(x, y, 0xff000000u | c);
}

void Graphics::DrawPicture(const Picture& pic, int x, int y, int w, int h) {
    // A negative size takes the picture's own: a 40 x 30 picture drawn with w -1 and h 80 fills 40
    // x 80.
    if (w < 0) w = pic.Width();
    if (h < 0) h = pic.Height();
    impl_->painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    impl_->painter.drawImage(QRect(x, y, w, h), pic.image());
}

static QFont fontFor(const Graphics& g, int size, bool bold, const std::string& family) {
    // An empty family means DejaVu Sans, and a size of zero or less means 12 pixels.
    QFont f(family.empty() ? QString("DejaVu Sans") : QString::fromStdString(family));
    f.setPixelSize(size > 0 ? size : 12);
    f.setBold(bold);
    if (!g.TextAntialias) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void Graphics::DrawString(const std::string& text, int x, int baselineY) {
    QPainter& p = impl_->painter;
    p.setFont(fontFor(*this, TextSize, Bold, TextFont));
    p.setPen(ToQColor(ForeColor));
    p.drawText(x, baselineY, QString::fromStdString(text));
}

// Built with the same font settings as DrawString, so the measure matches what is drawn.
int Graphics::StringWidth(const std::string& text) {
    QFontMetrics m(fontFor(*this, TextSize, Bold, TextFont));
    return m.horizontalAdvance(QString::fromStdString(text));
}

int Graphics::StringHeight(const std::string& text) {
    QFontMetrics m(fontFor(*this, TextSize, Bold, TextFont));
    // "a\nb" counts 2 lines, and a trailing newline adds another line.
    const auto lines = QString::fromStdString(text).count('\n') + 1;
    return static_cast<int>(lines) * m.height();
}

// A size below 1 becomes 1, so Picture(0, 5) is 1 x 5.
Picture::Picture(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32) {
    image_.fill(0xff000000u);
}

// Converted so that pixel and scanLine reads see 32-bit ARGB values, as ApplyMask expects.
Picture::Picture(QImage image) : image_(image.convertToFormat(QImage::Format_ARGB32)) {}

Color Picture::PixelAt(int x, int y) const {
    // Outside the image the answer is 0, the same as a black pixel.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    return image_.pixel(x, y) & 0xffffffu;
}

int Picture::AlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    return qAlpha(image_.pixel(x, y));
}

void Picture::ApplyMask(const Picture& mask) {
    // Only the overlap is changed: a 100 x 50 picture under an 80 x 80 mask changes 80 x 50
    // pixels.
    int w = std::min(Width(), mask.Width()), h = std::min(Height(), mask.Height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int grey = qGray(mask.image().pixel(x, y));
            QRgb p = line[x];
            // An alpha of 255 under grey 128 becomes 128, and grey 0 makes the pixel fully
            // transparent.
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), qAlpha(p) * grey / 255);
        }
    }
}

PicturePtr Picture::Open(const std::string& path) {
    QImage img;
    if (!img.load(QString::fromStdString(path))) return nullptr;
    return std::make_shared<Picture>(std::move(img));
}

bool Picture::SavePng(const std::string& path) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory first, so nothing is written when encoding fails.
    if (!image_.save(&buffer, "PNG")) return false;
    return WriteFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace platform
