#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace platform {

void MsgBox(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Practello"), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int MsgBoxQuestion(const std::string& text, int buttons, const std::string& title) {
    (void)buttons;  // only the Yes/No question is used
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

bool ShowURL(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace platform
