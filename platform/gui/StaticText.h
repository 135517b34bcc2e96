#pragma once
// A label: plain text (never rich text) in one colour, size in pixels,
// aligned left, centred or right at the top of its box. A carriage return
// breaks the line. Transparent labels show what lies behind them; opaque ones
// fill their box with their back colour. Raises the same mouse events as a
// canvas.
// GUI thread only.

#include <QWidget>

#include "platform/gui/Control.h"
#include "platform/gui/MouseRoute.h"
#include "platform/gui/Picture.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

class StaticText : public PressContractWidget<QWidget>, public Control {
  public:
    StaticText(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "StaticText"; }
    QWidget* widget() override { return this; }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);

    Color TextColor() const { return textColor_; }
    void SetTextColor(Color c);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    int TextSize() const { return textSize_; }  // pixels
    void SetTextSize(int pixels);
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign align);
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool multiline);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    bool Underline() const { return underline_; }
    void SetUnderline(bool underline);

    // The font the text is drawn in, the width of the text on one line, and
    // the height it takes drawn in the label's width (lines wrapped where
    // the label is multi-line).
    QFont TextFont() const;
    int TextWidth() const;
    int TextHeight() const;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    int drawFlags() const;

    std::string text_;
    Color textColor_ = 0x000000;
    Color backColor_ = 0xFFFFFF;
    bool transparent_ = true;
    int textSize_ = 12;
    TextAlign align_ = TextAlign::Left;
    bool multiline_ = false;
    bool bold_ = false;
    bool underline_ = false;
};

}  // namespace platform
