#pragma once
// The input mask of a text field: each position of the mask admits one
// character, '#' a digit, 'C' any character, any other character only
// itself. Every position is optional, so a text is admitted when it is no
// longer than the mask and each of its characters fits its position. The
// empty mask admits everything.

#include <QValidator>
#include <string>

namespace platform {

bool MaskAdmits(const std::string& mask, const QString& text);

class MaskValidator : public QValidator {
  public:
    explicit MaskValidator(QObject* parent) : QValidator(parent) {}
    void setMask(std::string mask) { mask_ = std::move(mask); }
    State validate(QString& input, int& pos) const override;

  private:
    std::string mask_;
};

}  // namespace platform
