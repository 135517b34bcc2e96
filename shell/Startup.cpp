#include "shell/Startup.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/Trainer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/SingleInstance.h"
#include "shell/App.h"
#include "shell/DocumentInbox.h"
#include "shell/FileTypes.h"
#include "shell/MenuBar1.h"

namespace shell {

namespace {
std::unique_ptr<App> appObject;
}

void _InitFileTypes() { FileTypes::_Initialize(); }

void _NewAppInstance(AppTargets& targets) {
    appObject = std::make_unique<App>(targets);
    appObject->MenuBar = MenuBar1();
    platform::Application::Register(appObject.get());
}

void _ApplicationAddMenuHandlers() {
    if (!::App()) throw std::logic_error("no application object to bind menu handlers to");
    ::App()->addMenuHandlers();
}

void _Startup(const StartupSteps& steps) {
    if (!steps.targets) throw std::logic_error("start-up without menu targets");
    // Under a limit on the size of files, a write past it fails (EFBIG) as on
    // a full disk and takes the same error path, rather than ending the
    // program with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication::setWindowIcon(platform::ApplicationIcon());  // every window's, for the desktop
    _InitFileTypes();
    _NewAppInstance(*steps.targets);
    _ApplicationAddMenuHandlers();
    if (steps.makeDefaultView) steps.makeDefaultView();
}

int _Main(const StartupSteps& steps) {
    try {
        _Startup(steps);
    } catch (...) {
        platform::ReportUnhandledError(platform::DescribeCurrentException());
        finalizeProgram();
        return 1;
    }
    // Once the loop runs: the application's Open event, then each document
    // named on the command line, one after another, then those of later starts.
    HandDocuments(steps.documents, false);
    QTimer::singleShot(0, [] {
        if (!::App()) return;
        ::App()->Event_Open();
        OpenHandedDocuments();
    });
    int status = 0;
    try {
        status = QApplication::exec();
    } catch (...) {
        platform::ReportUnhandledError(platform::DescribeCurrentException());
        status = 1;
    }
    finalizeProgram();
    return status;
}

int RunPlayer(const StartupSteps& steps) {
    // The running player may have been started in another folder.
    StartupSteps own = steps;
    for (std::string& path : own.documents) {
        if (path.empty()) continue;
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(path, ec);
        if (!ec) path = full.lexically_normal().string();
    }
    platform::SingleInstance player(platform::SingleInstance::NameFor(platform::SupportFolder()));
    switch (player.claim(own.documents)) {
        case platform::SingleInstance::Claim::HandedOver:
            return 0;
        case platform::SingleInstance::Claim::Failed:
            std::fprintf(stderr, "Practello: %s\n", player.failure().c_str());
            platform::MsgBox("Practello could not start:\n" + player.failure());
            return 1;
        case platform::SingleInstance::Claim::Running:
            break;
    }
    player.onRequest = [](std::vector<std::string> paths) {
        HandDocuments(std::move(paths), true);
    };
    return _Main(own);
}

void finalizeProgram() {
    ForgetHandedDocuments();
    platform::Application::Register(nullptr);
    appObject.reset();
    releaseMenuBar1();
    FileTypes::pPractello = {};
    FileTypes::pAny = {};
    Trainer::resetToProgramStart();
}

}  // namespace shell
