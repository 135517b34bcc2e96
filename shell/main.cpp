// Practello: a music-practice player.

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>

#include "platform/gui/GuiApplication.h"
#include "platform/gui/LaunchFeedback.h"
#include "platform/threads/FreedMemory.h"
#include "shell/DefaultView.h"
#include "shell/LiveAppTargets.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    // The output streams may be a pipe whose reader has gone (the program
    // that started a player which has since ended, as a player started as
    // another ends keeps that one's streams): a line written there then fails
    // rather than ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    platform::ReturnFreedMemoryPromptly();
    // Before the application object takes them for its own first window.
    const platform::LaunchIds launch = platform::LaunchIdsFromEnvironment();
    platform::GuiApplication app(argc, argv);
    LiveAppTargets targets;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = shell::_MakeDefaultView;
    steps.launchId = platform::LaunchIdOn(QGuiApplication::platformName().toStdString(), launch);
    // Files named on the command line are opened as documents, by the player
    // already running when there is one.
    for (int i = 1; i < argc; ++i) steps.documents.emplace_back(argv[i]);
    // Songs handed over as it ends open in a new player of this program; the
    // process goes soon after the saves, whatever a worker waits for.
    steps.program = QCoreApplication::applicationFilePath().toStdString();
    steps.endWithin = shell::kProgramEndsWithin;
    return shell::RunPlayer(steps);
}
