// Documents handed to the running program wait for start-up's Open event and
// for any nested event loop (a modal box's) to end, then open in order, one
// in each turn of the event loop; a later start brings the main window
// forward at once, even while a box is open. The documents of one hand-over
// that fail, and those left out, are told in one message.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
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
using namespace std::chrono_literals;

// Counts the turns of the event loop: a call queued anew in each turn, as
// the events of a window (a ping, a key, a paint) come in each turn.
class TurnCounter {
  public:
    TurnCounter() { queue(turns_); }
    ~TurnCounter() { *turns_ = -1; }
    TurnCounter(const TurnCounter&) = delete;
    TurnCounter& operator=(const TurnCounter&) = delete;
    int turns() const { return *turns_; }

  private:
    static void queue(const std::shared_ptr<int>& turns) {
        QMetaObject::invokeMethod(
            qApp,
            [turns] {
                if (*turns < 0) return;
                ++*turns;
                queue(turns);
            },
            Qt::QueuedConnection);
    }
    std::shared_ptr<int> turns_ = std::make_shared<int>(0);
};

// Records which file each load took, and in which turn of the event loop
// when counted; a file whose name starts with "bad" fails as a load fails,
// with a message box.
class LoadingTargets : public FakeAppTargets {
  public:
    void doLoad() override {
        const std::string name = Trainer::fileInputFile.Name();
        calls.push_back("load:" + name);
        if (counter) turnOfLoad.push_back(counter->turns());
        Trainer::fileInputFile = {};
        if (name.rfind("bad", 0) == 0)
            platform::MsgBox("Error Loading Track:\nno sound in " + name);
    }
    const TurnCounter* counter = nullptr;
    std::vector<int> turnOfLoad;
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
    testsupport::ProcessEventsUntil([&] { return !targets.calls.empty(); }, 30s);
    EXPECT_EQ(targets.calls, Calls{"load:own.mp3"});

    // A later start's request arrives while a box's nested loop runs. (Each
    // call goes with the loop it is meant for: none reaches a later test.)
    Calls duringBox;
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        QEventLoop box;
        QTimer::singleShot(0, &box, [] {
            shell::HandOverDocuments({"/music/a.mp3", "/music/b.practello"}, 0, "launch-7");
        });
        QTimer::singleShot(400, &box, [&] {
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
    shell::HandOverDocuments({"/music/first-1.mp3", "/music/first-2.mp3"}, 0, "");
    shell::HandOverDocuments({"/music/second.mp3"}, 0, "");
    shell::HandDocuments({"/music/third.mp3"});
    shell::OpenHandedDocuments();
    testsupport::ProcessEventsUntil([&] { return targets.calls.size() >= 6; }, 30s);
    EXPECT_EQ(targets.calls, (Calls{"raiseMainWindow", "raiseMainWindow", "load:first-1.mp3",
                                    "load:first-2.mp3", "load:second.mp3", "load:third.mp3"}));
}

// A hand-over of as many files as a start sends opens them in order, one in
// each turn of the event loop (the window answers between them), and says
// in one box, after the last, which failed (the first names and how many
// more, and what the first one said) and how many were left out.
TEST_F(DocumentInbox, ManyFilesOpenOneATurnAndThoseThatFailAreToldInOneMessage) {
    std::vector<std::string> many;
    for (int i = 0; i < 999; ++i) many.push_back("/music/bad" + std::to_string(i) + ".mp3");
    many.insert(many.begin() + 2, "/music/good.mp3");
    shell::OpenHandedDocuments();
    const TurnCounter counter;
    targets.counter = &counter;
    shell::HandOverDocuments(many, 5, "");
    testsupport::ProcessEventsUntil([&] { return !dialogs.messages.empty(); }, 60s);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "Practello could not open 999 of the first 1000 files it was given:\n"
              "/music/bad0.mp3\n/music/bad1.mp3\n/music/bad2.mp3\n/music/bad3.mp3\n"
              "/music/bad4.mp3\nand 994 more.\n\n"
              "The first one said:\nError Loading Track:\nno sound in bad0.mp3\n\n"
              "The 5 files given beyond the first 1000 were not opened.");
    Calls expected = {"raiseMainWindow"};
    for (const std::string& path : many) expected.push_back("load:" + path.substr(7));
    EXPECT_EQ(targets.calls, expected);
    ASSERT_EQ(targets.turnOfLoad.size(), many.size());
    for (std::size_t i = 1; i < many.size(); ++i)
        ASSERT_GT(targets.turnOfLoad[i], targets.turnOfLoad[i - 1]) << "load " << i;
    targets.counter = nullptr;
}

// A single failure says just what its load said, an address that is no file
// says so, and files left out are told even when every other one opened.
TEST_F(DocumentInbox, AFewFilesThatFailOrAreLeftOutAreToldInOneMessage) {
    const std::vector<std::string> allBad = {"/music/bad-a.mp3", "https://example.org/b.mp3"};
    shell::OpenHandedDocuments();
    struct Single {
        const char* name;
        std::vector<std::string> paths;
        std::string message;
        std::size_t leftOut = 0;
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
        {.name = "one left out, the others opened",
         .paths = {"/music/good.mp3"},
         .message = "The 1 file given beyond the first 1000 was not opened.",
         .leftOut = 1},
        {.name = "one failing and some left out",
         .paths = {"/music/good.mp3", "/music/bad.mp3"},
         .message = "Error Loading Track:\nno sound in bad.mp3\n\n"
                    "The 99000 files given beyond the first 1000 were not opened.",
         .leftOut = 99000},
    };
    for (const Single& s : singles) {
        dialogs.messages.clear();
        const std::size_t loads =
            targets.calls.size() + static_cast<std::size_t>(std::count_if(
                                       s.paths.begin(), s.paths.end(),
                                       [](const std::string& p) { return p.front() == '/'; }));
        shell::HandDocuments(s.paths, s.leftOut);
        testsupport::ProcessEventsUntil([&] { return targets.calls.size() >= loads; }, 30s);
        testsupport::ProcessEvents();
        EXPECT_EQ(dialogs.messages, s.message.empty() ? Calls{} : Calls{s.message}) << s.name;
    }
}

}  // namespace
