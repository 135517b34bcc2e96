#include "shell/ProgramEnd.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/gui/SingleInstance.h"
#include "platform/threads/ProcessEnd.h"
#include "shell/DocumentInbox.h"

namespace shell {

namespace {

EndOfRun endOfRun;
// The songs of the requests the running player took that had not reached
// the window when it stopped listening, in the order they came.
std::vector<std::string> notDelivered;

// A new player with the documents as its command line, as a desktop starts
// one: it becomes the player once this one's lock has gone.
void StartPlayerWith(const std::vector<std::string>& documents) {
    QStringList arguments;
    for (const std::string& path : documents) arguments << QString::fromStdString(path);
    QProcess start;
    start.setProgram(QString::fromStdString(endOfRun.program));
    start.setArguments(arguments);
    // Not a launch of the desktop's: none waits for the new player's window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESKTOP_STARTUP_ID");
    environment.remove("XDG_ACTIVATION_TOKEN");
    start.setProcessEnvironment(environment);
    if (!start.startDetached()) {
        std::fprintf(stderr,
                     "Practello: the %zu files handed over as it ended are not opened: %s\n",
                     documents.size(), start.errorString().toLocal8Bit().constData());
    }
}

}  // namespace

ScopedEndOfRun::ScopedEndOfRun(EndOfRun end) { endOfRun = std::move(end); }

ScopedEndOfRun::~ScopedEndOfRun() {
    endOfRun = {};
    notDelivered.clear();
}

void ProgramEnding() {
    StopOpeningDocuments();
    if (!endOfRun.player) return;
    for (const platform::SingleInstance::Request& request : endOfRun.player->stopListening()) {
        notDelivered.insert(notDelivered.end(), request.files.begin(), request.files.end());
    }
}

void ProgramSaved() {
    if (endOfRun.player) endOfRun.player->releaseLock();
    // Those the window had first, then those that came after them.
    std::vector<std::string> unopened = TakeHandedOverDocuments();
    unopened.insert(unopened.end(), notDelivered.begin(), notDelivered.end());
    notDelivered.clear();
    if (!unopened.empty() && !endOfRun.program.empty()) StartPlayerWith(unopened);
    if (endOfRun.endWithin.count() > 0) platform::EndProcessWithin(endOfRun.endWithin, 0);
}

}  // namespace shell
