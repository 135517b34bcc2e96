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

void TextArea::SetTextColor(Color c) {
    QPalette p = palette();
    p.setColor(QPalette::Text, ToQColor(c));
    setPalette(p);
}

void TextArea::SetBackColor(Color c) {
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(c));
    setPalette(p);
}

void TextArea::SetRtf(std::string_view rtf) {
    platform::SetRtf(*document(), rtf);
    moveCursor(QTextCursor::Start);  // the text shows from its beginning
}

}  // namespace platform
