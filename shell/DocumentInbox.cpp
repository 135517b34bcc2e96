#include "shell/DocumentInbox.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <deque>

#include "platform/files/FolderItem.h"
#include "shell/App.h"

namespace shell {

namespace {

struct Handed {
    std::vector<std::string> paths;
    bool raise = false;
};

// How long queued documents wait before a busy program is asked again.
constexpr int kRetryMs = 100;

std::deque<Handed> queued;
bool mayOpen = false;
bool delivering = false;
bool retryArmed = false;

bool insideModalLoop() {
    return QApplication::activeModalWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > 1;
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
    // A load's own message box runs a nested loop: what arrives meanwhile
    // waits in the queue, and this loop takes it afterwards.
    delivering = true;
    while (!queued.empty() && ::App()) {
        Handed next = std::move(queued.front());
        queued.pop_front();
        if (next.raise) ::App()->raiseMainWindow();
        for (const std::string& path : next.paths) {
            if (!::App()) break;
            ::App()->Event_OpenDocument(platform::FolderItem(path));
        }
    }
    delivering = false;
}

}  // namespace

void HandDocuments(std::vector<std::string> paths, bool raise) {
    if (paths.empty() && !raise) return;
    queued.push_back({std::move(paths), raise});
    QTimer::singleShot(0, [] { deliver(); });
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
