#include "platform/gui/StaticText.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

namespace platform {

StaticText::StaticText(QWidget* parent, std::string name, int index)
    : PressContractWidget(parent), Control(std::move(name), index) {
    setFocusPolicy(Qt::NoFocus);
}

void StaticText::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void StaticText::SetTextColor(Color c) {
    textColor_ = c;
    update();
}

void StaticText::SetBackColor(Color c) {
    backColor_ = c;
    update();
}

void StaticText::SetTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void StaticText::SetTextSize(int pixels) {
    textSize_ = pixels > 0 ? pixels : 12;
    update();
}

void StaticText::SetAlignment(TextAlign align) {
    align_ = align;
    update();
}

void StaticText::SetMultiline(bool multiline) {
    multiline_ = multiline;
    update();
}

void StaticText::SetBold(bool bold) {
    bold_ = bold;
    update();
}

void StaticText::SetUnderline(bool underline) {
    underline_ = underline;
    update();
}

bool StaticText::bindEvent(std::string_view event, const EventHandler& handler) {
    return bindMouseEvent(event, handler);
}

// The text as Qt draws it: CR, LF and CR LF are line breaks; a single-line
// label shows its lines joined by spaces.
static QString displayText(const std::string& text, bool multiline) {
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    if (!multiline) s.replace('\n', ' ');
    return s;
}

QFont StaticText::TextFont() const {
    QFont f = font();
    f.setPixelSize(textSize_);
    f.setBold(bold_);
    f.setUnderline(underline_);
    return f;
}

int StaticText::TextWidth() const {
    return QFontMetrics(TextFont()).horizontalAdvance(displayText(text_, false));
}

int StaticText::drawFlags() const {
    int flags = Qt::AlignTop | Qt::TextIncludeTrailingSpaces;
    flags |= align_ == TextAlign::Left     ? Qt::AlignLeft
             : align_ == TextAlign::Center ? Qt::AlignHCenter
                                           : Qt::AlignRight;
    if (multiline_) flags |= Qt::TextWordWrap;
    return flags;
}

int StaticText::TextHeight() const {
    const QRect room(0, 0, width(), std::numeric_limits<int>::max() / 2);
    return QFontMetrics(TextFont())
        .boundingRect(room, drawFlags(), displayText(text_, multiline_))
        .height();
}

void StaticText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!transparent_) p.fillRect(rect(), ToQColor(backColor_));
    p.setFont(TextFont());
    // A disabled label is drawn in the palette's disabled text colour, as
    // Qt's own controls are, whatever colour it was given.
    p.setPen(isEnabled() ? ToQColor(textColor_)
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    // drawText with a QString never interprets markup: the text stays plain.
    p.drawText(rect(), drawFlags(), displayText(text_, multiline_));
}

}  // namespace platform
