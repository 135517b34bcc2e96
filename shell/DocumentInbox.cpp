#include "shell/DocumentInbox.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <deque>

#include "platform/files/FolderItem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SingleInstance.h"
#include "platform/text/Text.h"
#include "shell/App.h"

namespace shell {

namespace {

// How long queued documents wait before a busy program is asked again.
constexpr int kRetryMs = 100;
// The names the one message lists before it counts the rest.
constexpr std::size_t kNamesShown = 5;

// One hand-over (or the command line): its documents, the next to open and
// what those opened so far could not.
struct Batch {
    std::uint64_t id = 0;
    bool handedOver = false;  // by a later start, not this program's command line
    std::vector<std::string> paths;
    std::size_t leftOut = 0;
    std::size_t next = 0;
    std::vector<UnopenedDocument> unopened{};
};

std::deque<Batch> queued;
std::uint64_t lastId = 0;
bool mayOpen = false;
bool opening = false;     // a document is opening: its load may run a nested loop
bool stepQueued = false;  // a step waits in the event queue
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

// Opens one document; what its load says, when anything.
std::string openOne(const std::string& path) {
    if (!isLocalPath(path)) return notAFileMessage(path);
    platform::HeldMessages said;
    ::App()->Event_OpenDocument(platform::FolderItem(path));
    std::string message;
    for (const std::string& text : said.texts())
        message += (message.empty() ? "" : std::string(platform::kLineEnd)) + text;
    return message;
}

void step();

// The next step, in a later turn of the event loop: what is posted meanwhile
// (input, paints, a ping of the window) is handled before it.
void queueStep() {
    if (stepQueued) return;
    stepQueued = true;
    QMetaObject::invokeMethod(
        qApp, [] { step(); }, Qt::QueuedConnection);
}

void retryLater() {
    if (retryArmed) return;
    retryArmed = true;
    QTimer::singleShot(kRetryMs, [] {
        retryArmed = false;
        queueStep();
    });
}

// Opens the next document; after the last of a batch, shows the batch's one
// message. A box's nested loop (that message's, or one a load opens) runs
// no step: the steps go on once it has ended.
void step() {
    stepQueued = false;
    if (!mayOpen || queued.empty() || !::App()) return;
    if (opening) return;  // the step that runs queues the next when it ends
    if (insideModalLoop()) return retryLater();
    opening = true;
    Batch* batch = &queued.front();
    const std::uint64_t id = batch->id;
    if (batch->next < batch->paths.size()) {
        const std::string path = batch->paths[batch->next++];
        std::string message = openOne(path);
        // The program may have ended meanwhile, forgetting the queue.
        batch = !queued.empty() && queued.front().id == id ? &queued.front() : nullptr;
        if (batch && !message.empty()) batch->unopened.push_back({path, std::move(message)});
    }
    std::string told;
    if (batch && batch->next >= batch->paths.size()) {
        told = UnopenedDocumentsMessage(batch->unopened, batch->paths.size(), batch->leftOut);
        queued.pop_front();
    }
    opening = false;
    // Steps queued while the message is open wait for it to close.
    if (!queued.empty()) queueStep();
    if (!told.empty() && ::App()) platform::MsgBox(told);
}

void enqueue(std::vector<std::string> paths, std::size_t leftOut, bool handedOver) {
    if (paths.empty()) return;
    queued.push_back(
        {.id = ++lastId, .handedOver = handedOver, .paths = std::move(paths), .leftOut = leftOut});
    queueStep();
}

std::string filesCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

}  // namespace

std::string UnopenedDocumentsMessage(const std::vector<UnopenedDocument>& unopened,
                                     std::size_t total, std::size_t leftOut) {
    const std::string eol(platform::kLineEnd);
    std::string text;
    if (unopened.size() == 1) {
        text = unopened.front().message;
    } else if (!unopened.empty()) {
        const std::string which =
            unopened.size() == total ? "any" : std::to_string(unopened.size());
        text = "Practello could not open " + which + " of the " + (leftOut > 0 ? "first " : "") +
               filesCount(total) + " it was given:" + eol;
        const std::size_t shown = std::min(unopened.size(), kNamesShown);
        for (std::size_t i = 0; i < shown; ++i) text += unopened[i].path + eol;
        if (unopened.size() > shown)
            text += "and " + std::to_string(unopened.size() - shown) + " more." + eol;
        text += eol + "The first one said:" + eol + unopened.front().message;
    }
    if (leftOut > 0) {
        if (!text.empty()) text += eol + eol;
        text += "The " + filesCount(leftOut) + " given beyond the first " +
                std::to_string(platform::SingleInstance::kMostFiles) +
                (leftOut == 1 ? " was" : " were") + " not opened.";
    }
    return text;
}

void HandDocuments(std::vector<std::string> paths, std::size_t leftOut) {
    enqueue(std::move(paths), leftOut, false);
}

void HandOverDocuments(std::vector<std::string> paths, std::size_t leftOut,
                       const std::string& launchId) {
    // At once, even while a dialog waits for an answer: the dialog comes
    // forward with the window; the documents wait for it to close.
    if (::App()) ::App()->raiseMainWindow(launchId);
    enqueue(std::move(paths), leftOut, true);
}

void OpenHandedDocuments() {
    mayOpen = true;
    queueStep();
}

void StopOpeningDocuments() { mayOpen = false; }

std::vector<std::string> TakeHandedOverDocuments() {
    std::vector<std::string> unopened;
    for (Batch& batch : queued) {
        if (!batch.handedOver) continue;
        unopened.insert(unopened.end(), batch.paths.begin() + std::ptrdiff_t(batch.next),
                        batch.paths.end());
    }
    ForgetHandedDocuments();
    return unopened;
}

void ForgetHandedDocuments() {
    queued.clear();
    mayOpen = false;
}

}  // namespace shell
