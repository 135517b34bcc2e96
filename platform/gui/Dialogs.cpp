/*
 * Shows the program's message, question and file dialogs, each handing its work to the matching
 * hook in dialogHooks() when one is set; otherwise a Qt dialog runs modally over the active
 * window. A HeldMessages object, while it lives, collects MsgBox texts instead of showing them;
 * nested ones form a stack through outer_, and the innermost collects.
 */
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace platform {

DialogHooks& dialogHooks() {
    static DialogHooks hooks;
    return hooks;
}

namespace {
HeldMessages* heldMessages = nullptr;
}

// Each new one takes over from the one before and gives it back when destroyed, so they must end
// in the reverse order of their making.
HeldMessages::HeldMessages() : outer_(heldMessages) { heldMessages = this; }
HeldMessages::~HeldMessages() { heldMessages = outer_; }

void MsgBox(const std::string& text) {
    // Held messages come before the hook: a held text is shown by neither.
    if (heldMessages) return heldMessages->texts_.push_back(text);
    if (dialogHooks().msgBox) return dialogHooks().msgBox(text);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Practello"), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int MsgBoxQuestion(const std::string& text, int buttons, const std::string& title) {
    if (dialogHooks().question) return dialogHooks().question(text, buttons, title);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Any answer but Yes, closing the box included, gives kAnswerNo.
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

FolderItem GetOpenFolderItem() {
    if (dialogHooks().openFile) return dialogHooks().openFile();
    QString path = QFileDialog::getOpenFileName(QApplication::activeWindow());
    if (path.isEmpty()) return {};
    return FolderItem(path.toStdString());
}

FolderItem GetSaveFolderItem(const FileType& type, const std::string& defaultName) {
    if (dialogHooks().saveFile) return dialogHooks().saveFile(type, defaultName);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(DialogFilter(type)));
    std::string suffix = type.Extensions;
    // A leading dot is dropped, so ".txt" gives the suffix "txt"; with no extension no default
    // suffix is set.
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
    if (!suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(suffix));
    dialog.selectFile(QString::fromStdString(defaultName));
    // Cancel, or an accepted dialog with no file, gives an empty FolderItem.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FolderItem(dialog.selectedFiles().front().toStdString());
}

bool ShowURL(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace platform
