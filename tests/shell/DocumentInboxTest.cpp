// Documents handed to the running program wait for start-up's Open event and
// for any nested event loop (a modal box's) to end, then open in order; a
// later start brings the main window forward at once, even while a box is
// open. The documents of one hand-over that fail are told in one message.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "platform/gui/Dialogs.h"
#include "shell/App.h"
#include "shell/DocumentInbox.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedDialogs.h"
#include "tests/support/TrainerScope.h"

namespace {

using Calls = std::vector<std::string>;

// Records which file each load took; a file whose name starts with "bad"
// fails as a load fails, with a message box.
class LoadingTargets : public FakeAppTargets {
  public:
    void doLoad() override {
        const std::string name = Trainer::fileInputFile.Name();
        calls.push_back("load:" + name);
        Trainer::fileInputFile = {};
        if (name.rfind("bad", 0) == 0)
            platform::MsgBox("Error Loading Track:\nno sound in " + name);
    }
};

class DocumentInbox : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::ensureQtApp();
        platform::Application::Register(&app);
    }
    void TearDown() override {
        shell::ForgetHandedDocuments();
        platform::Application::Register(nullptr);
    }

    testsupport::ScopedTrainer trainer;
    testsupport::ScopedDialogs dialogs;
    LoadingTargets targets;
    shell::App app{targets};
};

TEST_F(DocumentInbox, HandedDocumentsWaitForStartUpAndForAModalLoopWhileTheWindowComesForward) {
    shell::HandDocuments({"/music/own.mp3"});
    testsupport::ProcessEvents();
    EXPECT_EQ(targets.calls, Calls{}) << "before start-up's Open event";
    shell::OpenHandedDocuments();
    EXPECT_EQ(targets.calls, Calls{"load:own.mp3"});

    // A later start's request arrives while a box's nested loop runs.
    Calls duringBox;
    QEventLoop program;
    QTimer::singleShot(0, [&] {
        QEventLoop box;
        QTimer::singleShot(0, [] {
            shell::HandOverDocuments({"/music/a.mp3", "/music/b.practello"}, "launch-7");
        });
        QTimer::singleShot(400, [&] {
            duringBox = targets.calls;
            box.quit();
        });
        box.exec();
    });
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (targets.calls.size() >= 4 || ++polls > 1500) program.quit();  // at most 30 s
    });
    poll.start(20);
    program.exec();

    // Forward at once, with the start's launch; the loads after the box.
    EXPECT_EQ(duringBox, (Calls{"load:own.mp3", "raiseMainWindow:launch-7"}));
    EXPECT_EQ(targets.calls, (Calls{"load:own.mp3", "raiseMainWindow:launch-7", "load:a.mp3",
                                    "load:b.practello"}));
}

TEST_F(DocumentInbox, TwoQueuedHandOversOpenInTheOrderTheyArrived) {
    shell::HandOverDocuments({"/music/first-1.mp3", "/music/first-2.mp3"}, "");
    shell::HandOverDocuments({"/music/second.mp3"}, "");
    shell::HandDocuments({"/music/third.mp3"});
    shell::OpenHandedDocuments();
    EXPECT_EQ(targets.calls, (Calls{"raiseMainWindow", "raiseMainWindow", "load:first-1.mp3",
                                    "load:first-2.mp3", "load:second.mp3", "load:third.mp3"}));
}

// One box for a hand-over, however many of its files fail: the first names
// and how many more, and what the first one said; a single failure says just
// what its load said, and an address that is no file says so.
TEST_F(DocumentInbox, TheFilesOfOneHandOverThatFailAreToldInOneMessage) {
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i) many.push_back("/music/bad" + std::to_string(i) + ".mp3");
    many.insert(many.begin() + 2, "/music/good.mp3");
    const std::vector<std::string> allBad = {"/music/bad-a.mp3", "https://example.org/b.mp3"};
    shell::OpenHandedDocuments();
    shell::HandOverDocuments(many, "");
    testsupport::ProcessEventsUntil([&] { return !dialogs.messages.empty(); },
                                    std::chrono::seconds(30));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "Practello could not open 1000 of the 1001 files it was given:\n"
              "/music/bad0.mp3\n/music/bad1.mp3\n/music/bad2.mp3\n/music/bad3.mp3\n"
              "/music/bad4.mp3\nand 995 more.\n\n"
              "The first one said:\nError Loading Track:\nno sound in bad0.mp3");
    EXPECT_EQ(targets.calls.size(), 1002u);  // the window came forward, every file was tried

    struct Single {
        const char* name;
        std::vector<std::string> paths;
        std::string message;
    };
    const Single singles[] = {
        {.name = "one failing file among good ones",
         .paths = {"/music/good.mp3", "/music/bad.mp3"},
         .message = "Error Loading Track:\nno sound in bad.mp3"},
        {.name = "an address of another kind",
         .paths = {"https://example.org/song.mp3"},
         .message = "Practello opens files only; it cannot open the address:\n"
                    "https://example.org/song.mp3"},
        {.name = "nothing failing", .paths = {"/music/good.mp3"}, .message = ""},
        {.name = "all failing",
         .paths = allBad,
         .message = "Practello could not open any of the 2 files it was given:\n"
                    "/music/bad-a.mp3\nhttps://example.org/b.mp3\n\n"
                    "The first one said:\nError Loading Track:\nno sound in bad-a.mp3"},
    };
    for (const Single& s : singles) {
        dialogs.messages.clear();
        shell::HandDocuments(s.paths);
        testsupport::ProcessEvents();
        EXPECT_EQ(dialogs.messages, s.message.empty() ? Calls{} : Calls{s.message}) << s.name;
    }
}

}  // namespace
