#pragma once
// Pictures and the graphics that draw on them.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace platform {

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

// Colours are 24-bit RGB values, 0xRRGGBB.
using Color = std::uint32_t;

QColor ToQColor(Color c);

// Gives one colour role of the widget's palette the colour c (GUI thread).
void SetPaletteColor(QWidget& widget, QPalette::ColorRole role, Color c);

class Graphics {
  public:
    explicit Graphics(QImage& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const;
    int Height() const;

    Color ForeColor = 0x000000;
    int TextSize = 12;  // pixels
    bool Bold = false;
    std::string TextFont;       // empty: the default sans font
    bool TextAntialias = true;  // false: every text pixel is exactly ForeColor

    void FillRect(int x, int y, int w, int h);
    void DrawRect(int x, int y, int w, int h);  // outline inside the rectangle
    void DrawLine(int x1, int y1, int x2, int y2);
    void Pixel(int x, int y, Color c);
    // Draws the whole picture scaled into (x, y, w, h); w or h < 0 keeps the picture's size.
    void DrawPicture(const Picture& p, int x, int y, int w = -1, int h = -1);
    void DrawString(const std::string& text, int x, int baselineY);
    int StringWidth(const std::string& text);
    int StringHeight(const std::string& text);  // its lines' height, unwrapped

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Picture {
  public:
    Picture(int width, int height);  // 32-bit, filled with opaque black
    explicit Picture(QImage image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    Color PixelAt(int x, int y) const;
    int AlphaAt(int x, int y) const;  // 0 transparent .. 255 opaque

    // Draws mask into the picture's mask at 0, 0, unscaled: the grey level of
    // each mask pixel (black 0 .. white 255) scales the opacity of the pixel
    // under it; pixels outside the mask keep theirs.
    void ApplyMask(const Picture& mask);

    // A fresh painter on the picture; keep it only while drawing.
    std::unique_ptr<Graphics> graphics() { return std::make_unique<Graphics>(image_); }

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

    // PNG or JPEG (by content); nothing when the file is missing or is no picture.
    static PicturePtr Open(const std::string& path);
    // PNG, written atomically; false on any failure.
    bool SavePng(const std::string& path) const;

  private:
    QImage image_;
};

}  // namespace platform
