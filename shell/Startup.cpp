#include "shell/Startup.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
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
#include "shell/ProgramEnd.h"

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
    HandDocuments(steps.documents, steps.documentsLeftOut);
    // Nothing queued for this run outlives it: a call not made before its
    // loop ended is dropped with it, never made in a later run's.
    QObject run;
    QTimer::singleShot(0, &run, [] {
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
    // The main window's close ends the loop, and Qt then posts a Quit of its
    // own as the last window goes: one more loop in this process (a box's,
    // or the next run's start-up) would end at once on it.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    finalizeProgram();
    return status;
}

std::string DocumentPath(const std::string& argument, const std::filesystem::path& folder) {
    if (argument.empty()) return argument;
    const QString text = QString::fromStdString(argument);
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        const QString host = url.host();
        if (!url.isValid() ||
            !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
            return argument;  // not a file of this computer
        // The path's own bytes, whatever their encoding.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
        if (bytes.isEmpty() || bytes.front() != '/') return argument;
        return std::filesystem::path(bytes.toStdString()).lexically_normal().string();
    }
    if (address.match(text).hasMatch()) return argument;
    // The running player may have been started in another folder.
    return (folder / argument).lexically_normal().string();
}

int RunPlayer(const StartupSteps& steps) {
    StartupSteps own = steps;
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    for (std::string& path : own.documents) path = DocumentPath(path, here);
    std::erase(own.documents, std::string());
    constexpr std::size_t kMostFiles = platform::SingleInstance::kMostFiles;
    if (own.documents.size() > kMostFiles) {
        std::fprintf(stderr, "Practello: %zu files given; only the first %zu are opened\n",
                     own.documents.size(), kMostFiles);
        own.documentsLeftOut = own.documents.size() - kMostFiles;
        own.documents.resize(kMostFiles);
    }
    std::string note;
    platform::SingleInstance player(
        platform::SingleInstance::NameFor(platform::SupportFolder(), &note));
    if (!note.empty()) std::fprintf(stderr, "Practello: %s\n", note.c_str());
    switch (player.claim(
        {.files = own.documents, .leftOut = own.documentsLeftOut, .launchId = own.launchId})) {
        case platform::SingleInstance::Claim::HandedOver:
            return 0;
        case platform::SingleInstance::Claim::Failed:
        case platform::SingleInstance::Claim::Alone: {
            // Nothing of the user's is harmed: this start is a player of its
            // own rather than a start that waits or opens nothing.
            std::fprintf(stderr, "Practello: %s\n", player.failure().c_str());
            const ScopedEndOfRun end({.program = own.program, .endWithin = own.endWithin});
            return _Main(own);
        }
        case platform::SingleInstance::Claim::Running:
            break;
    }
    player.onRequest = [](platform::SingleInstance::Request request) {
        HandOverDocuments(std::move(request.files), request.leftOut, request.launchId);
    };
    const ScopedEndOfRun end(
        {.player = &player, .program = own.program, .endWithin = own.endWithin});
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
