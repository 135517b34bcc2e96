#pragma once
// A one-line text field with an input mask, a length limit and a KeyDown
// event that may swallow the key before the field types it.

#include <QLineEdit>

#include "platform/gui/Control.h"
#include "platform/gui/Picture.h"
#include "platform/gui/StaticText.h"

namespace platform {

class MaskValidator;

class TextField : public QLineEdit, public Control {
  public:
    TextField(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "TextField"; }
    QWidget* widget() override { return this; }

    std::string Text() const;
    void SetText(const std::string& text);
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    int LimitText() const { return limit_; }  // 0: no limit
    void SetLimitText(int limit);
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    void SetFocus();

    void SetTextColor(Color c);
    void SetBackColor(Color c);
    void SetTextSize(int pixels);
    void SetAlignment(TextAlign align);
    void SetBorder(bool border);

    KeyHandler KeyDown;

  protected:
    bool bindEvent(std::string_view event, const EventHandler& handler) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    MaskValidator* validator_;
    std::string mask_;
    int limit_ = 0;
};

}  // namespace platform
