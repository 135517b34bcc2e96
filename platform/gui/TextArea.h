#pragma once
// A multi-line text area that shows styled text (RTF read through
// StyledTextDocument), optionally read-only, with a vertical scroll bar and
// no horizontal one. Its text and background colours are set explicitly, so
// that a dark desktop theme leaves it readable. GUI thread.

#include <QTextEdit>
#include <string>
#include <string_view>

#include "platform/gui/Control.h"
#include "platform/gui/Picture.h"

namespace platform {

class TextArea : public QTextEdit, public Control {
  public:
    TextArea(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "TextArea"; }
    QWidget* widget() override { return this; }

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SetTextColor(Color c);
    void SetBackColor(Color c);
    // Replaces the whole content with the RTF text; junk shows what could be read.
    void SetRtf(std::string_view rtf);
    std::string Text() const { return toPlainText().toStdString(); }

  protected:
    bool bindEvent(std::string_view, const EventHandler&) override { return false; }
};

}  // namespace platform
