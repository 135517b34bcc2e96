/*
 * Wraps QLineEdit as a field whose mask is checked by a MaskValidator on each edit, whose length
 * limit becomes the widget's maxLength, and whose key presses go first to the KeyDown handler,
 * which can consume them.
 */
#include "platform/gui/TextField.h"

#include <QKeyEvent>

#include "platform/gui/Keys.h"
#include "platform/gui/TextMask.h"

namespace platform {

TextField::TextField(QWidget* parent, std::string name, int index)
    : QLineEdit(parent), Control(std::move(name), index), validator_(new MaskValidator(this)) {
    setValidator(validator_);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

std::string TextField::Text() const { return text().toStdString(); }

void TextField::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

void TextField::SetMask(const std::string& mask) {
    mask_ = mask;
    validator_->setMask(mask);
}

void TextField::SetLimitText(int limit) {
    // A limit of zero or less means no limit: it is stored as 0 and given to Qt as 32767.
    limit_ = limit > 0 ? limit : 0;
    setMaxLength(limit_ > 0 ? limit_ : 32767);
}

// With a selection this is the selection's start; without one it is the cursor position, where a
// zero-length selection would sit.
int TextField::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void TextField::SetSelStart(int start) {
    deselect();
    setCursorPosition(start);
}

int TextField::SelLength() const { return hasSelectedText() ? selectionLength() : 0; }

// Selects length characters from SelStart, so SelStart must be set first.
void TextField::SetSelLength(int length) { setSelection(SelStart(), length); }

void TextField::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TextField::SetTextColor(Color c) { SetPaletteColor(*this, QPalette::Text, c); }

void TextField::SetBackColor(Color c) { SetPaletteColor(*this, QPalette::Base, c); }

void TextField::SetTextSize(int pixels) {
    QFont f = font();
    // A size of zero or less falls back to 12 pixels.
    f.setPixelSize(pixels > 0 ? pixels : 12);
    setFont(f);
}

void TextField::SetAlignment(TextAlign align) {
    setAlignment(align == TextAlign::Left     ? Qt::AlignLeft
                 : align == TextAlign::Center ? Qt::AlignHCenter
                                              : Qt::AlignRight);
}

void TextField::SetBorder(bool border) { setFrame(border); }

bool TextField::bindEvent(std::string_view event, const EventHandler& handler) {
    return event == "KeyDown" && AssignHandler(KeyDown, handler);
}

void TextField::keyPressEvent(QKeyEvent* e) {
    std::string key = KeyText(*e);
    // An empty key text or a missing handler lets the field type the key; a handler that returns
    // true swallows it.
    if (!key.empty() && KeyDown && KeyDown(key)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace platform
