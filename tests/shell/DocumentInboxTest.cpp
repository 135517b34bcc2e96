// Documents handed to the running program wait for start-up's Open event and
// for any nested event loop (a modal box's) to end, then open in order, a
// later start's after the main window came to the front.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "engine/Trainer.h"
#include "shell/App.h"
#include "shell/DocumentInbox.h"
#include "tests/shell/FakeAppTargets.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TrainerScope.h"

namespace {

using Calls = std::vector<std::string>;

// Records which file each load took.
class LoadingTargets : public FakeAppTargets {
  public:
    void doLoad() override {
        calls.push_back("load:" + Trainer::fileInputFile.Name());
        Trainer::fileInputFile = {};
    }
};

TEST(DocumentInbox, HandedDocumentsWaitForStartUpAndForAModalLoopThenOpenInOrder) {
    testsupport::ensureQtApp();
    testsupport::ScopedTrainer trainer;
    LoadingTargets targets;
    shell::App app(targets);
    platform::Application::Register(&app);

    shell::HandDocuments({"/music/own.mp3"}, false);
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
            shell::HandDocuments({"/music/a.mp3", "/music/b.practello"}, true);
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

    EXPECT_EQ(duringBox, Calls{"load:own.mp3"});
    EXPECT_EQ(targets.calls,
              (Calls{"load:own.mp3", "raiseMainWindow", "load:a.mp3", "load:b.practello"}));

    shell::ForgetHandedDocuments();
    platform::Application::Register(nullptr);
}

}  // namespace
