#include "shell/DocumentInbox.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <deque>

#include "platform/files/FolderItem.h"
#include "platform/gui/Dialogs.h"
#include "platform/text/Text.h"
#include "shell/App.h"

namespace shell {

namespace {

// How long queued documents wait before a busy program is asked again.
constexpr int kRetryMs = 100;
// The names the one message lists before it counts the rest.
constexpr std::size_t kNamesShown = 5;

std::deque<std::vector<std::string>> queued;
bool mayOpen = false;
bool delivering = false;
bool retryArmed = false;

bool insideModalLoop() {
    return QApplication::activeModalWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > 1;
}

// A desktop may hand over an address of another kind than a local file.
bool isLocalPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string notAFileMessage(const std::string& address) {
    return "Practello opens files only; it cannot open the address:" +
           std::string(platform::kLineEnd) + address;
}

// Opens one hand-over's documents in order; what their loads say goes into
// one message at the end.
void openAll(const std::vector<std::string>& paths) {
    std::vector<UnopenedDocument> unopened;
    for (const std::string& path : paths) {
        if (!::App()) break;
        if (!isLocalPath(path)) {
            unopened.push_back({path, notAFileMessage(path)});
            continue;
        }
        platform::HeldMessages said;
        ::App()->Event_OpenDocument(platform::FolderItem(path));
        if (!said.texts().empty()) {
            std::string message;
            for (const std::string& text : said.texts())
                message += (message.empty() ? "" : std::string(platform::kLineEnd)) + text;
            unopened.push_back({path, message});
        }
    }
    if (!unopened.empty() && ::App())
        platform::MsgBox(UnopenedDocumentsMessage(unopened, paths.size()));
}

void deliver() {
    if (!mayOpen || delivering || queued.empty()) return;
    if (insideModalLoop()) {
        if (!retryArmed) {
            retryArmed = true;
            QTimer::singleShot(kRetryMs, [] {
                retryArmed = false;
                deliver();
            });
        }
        return;
    }
    // A hand-over's one message runs a nested loop: what arrives meanwhile
    // waits in the queue, and this loop takes it afterwards.
    delivering = true;
    while (!queued.empty() && ::App()) {
        std::vector<std::string> next = std::move(queued.front());
        queued.pop_front();
        openAll(next);
    }
    delivering = false;
}

void enqueue(std::vector<std::string> paths) {
    if (paths.empty()) return;
    queued.push_back(std::move(paths));
    QTimer::singleShot(0, [] { deliver(); });
}

}  // namespace

std::string UnopenedDocumentsMessage(const std::vector<UnopenedDocument>& unopened,
                                     std::size_t total) {
    if (unopened.empty()) return {};
    if (unopened.size() == 1) return unopened.front().message;
    const std::string eol(platform::kLineEnd);
    const std::string which = unopened.size() == total ? "any" : std::to_string(unopened.size());
    std::string text = "Practello could not open " + which + " of the " + std::to_string(total) +
                       " files it was given:" + eol;
    const std::size_t shown = std::min(unopened.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) text += unopened[i].path + eol;
    if (unopened.size() > shown)
        text += "and " + std::to_string(unopened.size() - shown) + " more." + eol;
    return text + eol + "The first one said:" + eol + unopened.front().message;
}

void HandDocuments(std::vector<std::string> paths) { enqueue(std::move(paths)); }

void HandOverDocuments(std::vector<std::string> paths, const std::string& launchId) {
    // At once, even while a dialog waits for an answer: the dialog comes
    // forward with the window; the documents wait for it to close.
    if (::App()) ::App()->raiseMainWindow(launchId);
    enqueue(std::move(paths));
}

void OpenHandedDocuments() {
    mayOpen = true;
    deliver();
}

void ForgetHandedDocuments() {
    queued.clear();
    mayOpen = false;
}

}  // namespace shell
