/*
 * Checks text position by position against a mask, and MaskValidator turns that check into
 * Acceptable or Invalid for each edit.
 */
#include "platform/gui/TextMask.h"

namespace platform {

bool MaskAdmits(const std::string& mask, const QString& text) {
    if (mask.empty()) return true;
    QString m = QString::fromStdString(mask);
    if (text.size() > m.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar want = m[i], got = text[i];
        bool fits = want == '#' ? got.isDigit() : want == 'C' ? got.isPrint() : got == want;
        if (!fits) return false;
    }
    return true;
}

QValidator::State MaskValidator::validate(QString& input, int&) const {
    // Never Intermediate: a partial text that fits is already Acceptable, so mask "##-##" admits
    // "12" but rejects "1a".
    return MaskAdmits(mask_, input) ? Acceptable : Invalid;
}

}  // namespace platform
