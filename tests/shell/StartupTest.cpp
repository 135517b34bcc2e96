#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files/FileType.h"
#include "platform/gui/GuiApplication.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/MenuBar1.h"
#include "shell/Startup.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"

namespace {

// Stands in for the main window: its close saves, as the real one does.
class FakeMainWindow : public QWidget {
  public:
    int saves = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++saves;
        event->accept();
    }
};

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::ensureQtApp();
        platform::SetUnhandledErrorReporter(
            [this](const std::string& what) { reports.push_back(what); });
    }
    void TearDown() override { platform::SetUnhandledErrorReporter({}); }

    FakeAppTargets targets;
    std::vector<std::string> reports;
    std::unique_ptr<FakeMainWindow> window;
};

TEST_F(Startup, RunsItsStepsInOrderThenTheLoopAndQuitsThroughTheWindowsClose) {
    std::vector<std::string> seenAtDefaultView;
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.makeDefaultView = [&] {
        // Everything before the main window is in place when it is made.
        if (FileTypes::Any().Name == "special/any") seenAtDefaultView.push_back("file types");
        if (App() && App()->MenuBar == MenuBar1()) seenAtDefaultView.push_back("app with menu bar");
        if (App() && App()->HasMenuHandler("PlayPlay")) seenAtDefaultView.push_back("handlers");
        window = std::make_unique<FakeMainWindow>();
        MenuBar1()->AttachShortcuts(window.get());
        window->show();
        // The framework's own quit (Ctrl+Q) goes through the window's close.
        QTimer::singleShot(20, [] { MenuBar1()->_Lookup("FileQuit")->action()->trigger(); });
    };
    targets.soundAvailable = false;
    int status = shell::_Main(steps);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(seenAtDefaultView,
              (std::vector<std::string>{"file types", "app with menu bar", "handlers"}));
    EXPECT_EQ(window->saves, 1);
    ASSERT_FALSE(targets.calls.empty());
    EXPECT_EQ(targets.calls[0].rfind("msgBox:", 0), 0u);  // the application's Open event ran
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(App(), nullptr);  // released at the end
    bool quitIsAShortcutOfTheWindow = false;
    for (QAction* a : window->actions())
        if (a->shortcut().toString() == "Ctrl+Q") quitIsAShortcutOfTheWindow = true;
    EXPECT_FALSE(quitIsAShortcutOfTheWindow);  // the bar went with finalisation
}

TEST_F(Startup, QuitShortcutIsLiveInTheWindowEvenWithItsMenuHidden) {
    releaseMenuBar1();
    FakeMainWindow w;
    MenuBar1()->Child("HiddenMenu")->SetVisible(false);
    MenuBar1()->AttachShortcuts(&w);
    int shortcuts = 0;
    for (QAction* a : w.actions())
        if (!a->shortcut().isEmpty()) ++shortcuts;
    EXPECT_EQ(shortcuts, 5);
    releaseMenuBar1();
}

TEST_F(Startup, CommandLineFilesArriveAsOpenDocumentAfterStartUp) {
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.documents = {"/music/one.mp3", "/music/two.flac"};
    // The files open one an event-loop turn: the window closes once both
    // were taken (or the wait is up).
    const auto shown = std::chrono::steady_clock::now();
    steps.makeDefaultView = [&] {
        window = std::make_unique<FakeMainWindow>();
        window->show();
        auto* watch = new QTimer(window.get());
        QObject::connect(watch, &QTimer::timeout, window.get(), [&, watch] {
            if (targets.calls.size() < 2 &&
                std::chrono::steady_clock::now() - shown < testsupport::kWaitLimit)
                return;
            watch->stop();
            window->close();
        });
        watch->start(5);
    };
    EXPECT_EQ(shell::_Main(steps), 0);
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"doLoad", "doLoad"}));
    EXPECT_EQ(window->saves, 1);
}

// The desktop shows the program's icon for its windows (the window's
// _NET_WM_ICON under X11): start-up gives it to every window, from the
// program's resources, in each size drawn.
TEST_F(Startup, EveryWindowCarriesTheProgramsIcon) {
    QApplication::setWindowIcon(QIcon());
    shell::StartupSteps steps;
    steps.targets = &targets;
    QList<QSize> sizes;
    bool shownWithIcon = false;
    steps.makeDefaultView = [&] {
        window = std::make_unique<FakeMainWindow>();
        window->show();
        sizes = window->windowIcon().availableSizes();
        shownWithIcon = window->windowHandle() && !window->windowHandle()->icon().isNull();
        QTimer::singleShot(20, [&] { window->close(); });
    };
    targets.soundAvailable = false;
    EXPECT_EQ(shell::_Main(steps), 0);
    EXPECT_TRUE(shownWithIcon);
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST_F(Startup, AnErrorInStartUpIsReportedOnceAndTheLoopNeverRuns) {
    shell::StartupSteps steps;
    steps.targets = &targets;
    steps.documents = {"/music/one.mp3"};
    steps.makeDefaultView = [] { throw std::runtime_error("the main window could not be made"); };
    targets.soundAvailable = false;
    EXPECT_NE(shell::_Main(steps), 0);
    EXPECT_EQ(reports, (std::vector<std::string>{"the main window could not be made"}));
    EXPECT_TRUE(targets.calls.empty());  // no Open event, no document
    EXPECT_EQ(App(), nullptr);
}

TEST_F(Startup, AnErrorInAnEventHandlerGoesToTheReportAndTheLoopGoesOn) {
    QObject target;
    bool ranAfter = false;
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("handler failed"); });
    QTimer::singleShot(10, &target, [&] {
        ranAfter = true;
        QApplication::quit();
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(reports, std::vector<std::string>{"handler failed"});
    EXPECT_TRUE(ranAfter);
}

// What the command line names, as the program opens it: desktops pass
// addresses where an entry says %U, users paste them.
TEST(StartupDocuments, PathsAreMadeAbsoluteAndFileAddressesBecomeTheirPaths) {
    struct Case {
        const char* argument;
        std::string path;
    };
    const Case cases[] = {
        {"file:///home/u/a%20b%C3%BC.mp3", "/home/u/a b\xC3\xBC.mp3"},
        {"file:///home/u/a b.mp3", "/home/u/a b.mp3"},
        {"file://localhost/music/x.wav", "/music/x.wav"},
        {"FILE:/music/../x.wav", "/x.wav"},
        {"file:///music/caf%E9.mp3", "/music/caf\xE9.mp3"},  // not UTF-8: the bytes as they are
        {"file:///music/100%25.mp3", "/music/100%.mp3"},
        {"song.mp3", "/work/here/song.mp3"},
        {"../up/song.mp3", "/work/up/song.mp3"},
        {"file name: with colon.mp3", "/work/here/file name: with colon.mp3"},
        {"/abs/./song.mp3", "/abs/song.mp3"},
        // Addresses that name no file here stay as they are: they say so.
        {"https://example.org/a.mp3", "https://example.org/a.mp3"},
        {"smb://server/share/a.mp3", "smb://server/share/a.mp3"},
        {"file://otherhost/a.mp3", "file://otherhost/a.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::DocumentPath(c.argument, "/work/here"), c.path) << c.argument;
}

}  // namespace
