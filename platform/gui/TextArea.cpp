/*
 * Sets up a QTextEdit as a wrapping text area that takes only plain typed or pasted input, gets
 * styled content only through SetRtf, and has its colours set through SetPaletteColor.
 */
#include "platform/gui/TextArea.h"

#include "platform/gui/StyledTextDocument.h"

namespace platform {

TextArea::TextArea(QWidget* parent, std::string name, int index)
    : QTextEdit(parent), Control(std::move(name), index) {
    setAcceptRichText(false);  // typing or pasting never brings markup in
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFrameShape(QFrame::StyledPanel);
}

// The text and background colours go to the Text and Base palette roles.
void TextArea::SetTextColor(Color c) { SetPaletteColor(*this, QPalette::Text, c); }

void TextArea::SetBackColor(Color c) { SetPaletteColor(*this, QPalette::Base, c); }

void TextArea::SetRtf(std::string_view rtf) {
    platform::SetRtf(*document(), rtf);
    moveCursor(QTextCursor::Start);  // the text shows from its beginning
}

}  // namespace platform
