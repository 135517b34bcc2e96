// The window base: creation sequence, controls by name and index, events
// bound by name, window events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/gui/Canvas.h"
#include "platform/gui/EventBinding.h"
#include "platform/gui/Window.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WidgetInput.h"

using namespace platform;

namespace {

// Window that logs each hook it is called through, so the tests can check the order of the
// creation sequence.
class TestWindow : public Window {
  public:
    using Window::dropEvent;  // what the platform's drag and drop calls
    std::vector<std::string> log;
    // Stays -1 until pad_MouseDown runs; it then holds the index of the pad pressed.
    int lastIndex = -1;

    // Sets the size and title and keeps the window hidden, so the tests never show it.
    void Layout() override {
        log.push_back("Layout");
        SetWidth(300);
        SetHeight(100);
        SetTitle("Test");
        SetVisible(false);
    }
    // Two canvases share the name "pad" with indices 0 and 1, and "knob" has no index; each
    // control is added and then bound through the handler table, whose keys join a control's name
    // and event name.
    void CreateControls() override {
        log.push_back("CreateControls");
        for (int i = 0; i < 2; ++i) {
            auto* c = new Canvas(content(), "pad", i);
            AddControl(*c);
            BindEvents(*this, *c, std::vector<std::string_view>{"MouseDown"}, handlers());
        }
        auto* knob = new Canvas(content(), "knob");
        AddControl(*knob);
        BindEvents(*this, *knob, std::vector<std::string_view>{"MouseUp"}, handlers());
    }
    // Logs how many controls exist when Open runs; "Open 3" shows both pads and the knob came
    // first.
    void Event_Open() override { log.push_back("Open " + std::to_string(Controls().size())); }
    // Logs the code of the key's first character, so the Left arrow and the space can be told
    // apart in the log.
    bool Event_KeyDown(const std::string& key) override {
        log.push_back("key " + std::to_string(int(key[0])));
        return true;
    }
    // The do-while logs the current item before asking NextItem for another, so a drop of one file
    // logs exactly one name.
    void Event_DropObject(DragItem& item, int) override {
        do {
            log.push_back("file " + item.FolderItem().Name());
        } while (item.NextItem());
        log.push_back("data " + item.PrivateMacData("application/x-test"));
    }

    // Bound with IndexedHandler, which passes the pressed pad's index ahead of the coordinates.
    bool pad_MouseDown(int index, int, int) {
        lastIndex = index;
        return true;
    }
    void knob_MouseUp(int, int) {}

    // The table is built once and shared by every TestWindow and by the binding test below.
    static const HandlerTable<TestWindow>& handlers() {
        static const HandlerTable<TestWindow> table = {
            {"pad_MouseDown", IndexedHandler(&TestWindow::pad_MouseDown)},
            {"knob_MouseUp", Handler(&TestWindow::knob_MouseUp)},
        };
        return table;
    }
};

class GuiWindowTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    // Construct runs Layout, CreateControls and Open in that order, as the first test checks.
    GuiWindowTest() { window.Construct(); }
    TestWindow window;
};

TEST_F(GuiWindowTest, OpenRunsAfterTheLayoutAndEveryControl) {
    EXPECT_EQ(window.log, (std::vector<std::string>{"Layout", "CreateControls", "Open 3"}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Width(), 300);
    EXPECT_EQ(window.Height(), 100);
    // The width can still change after construction.
    window.SetWidth(200);
    EXPECT_EQ(window.Width(), 200);
}

TEST_F(GuiWindowTest, ControlsAreFoundByNameAndIndexAndArrayHandlersGetTheIndex) {
    auto* pad1 = window.Find<Canvas>("pad", 1);
    ASSERT_NE(pad1, nullptr);
    EXPECT_EQ(window.Find<Canvas>("pad", 2), nullptr);
    // An indexed control is found only with its index: "pad" alone gives nullptr even though two
    // pads exist.
    EXPECT_EQ(window.Find<Canvas>("pad"), nullptr);  // an array member needs its index
    EXPECT_NE(window.Find<Canvas>("knob"), nullptr);
    // Pressing pad 1 reaches pad_MouseDown with index 1.
    testsupport::Press(*pad1, {1, 1});
    EXPECT_EQ(window.lastIndex, 1);
}

// The table has no "knob_MouseDrag", so binding MouseDrag throws; the second table has the right
// key but a MouseUp handler, which cannot return the Boolean a MouseDown needs.
TEST_F(GuiWindowTest, BindingFailsForAMissingHandlerOrAWrongSignature) {
    Canvas c(window.content(), "knob");
    EXPECT_THROW(
        BindEvents(window, c, std::vector<std::string_view>{"MouseDrag"}, TestWindow::handlers()),
        std::logic_error);
    // knob_MouseUp cannot answer a MouseDown.
    HandlerTable<TestWindow> wrong = {{"knob_MouseDown", Handler(&TestWindow::knob_MouseUp)}};
    EXPECT_THROW(BindEvents(window, c, std::vector<std::string_view>{"MouseDown"}, wrong),
                 std::logic_error);
}

// Left carries no text and reaches the window as code 28, its control character; the space carries
// " " and arrives as 32.
TEST_F(GuiWindowTest, KeysReachTheWindowAsTheirCharacters) {
    window.log.clear();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&window, &left);
    QApplication::sendEvent(&window, &space);
    EXPECT_EQ(window.log, (std::vector<std::string>{"key 28", "key 32"}));
}

// Only kinds declared acceptable reach Event_DropObject: any file type, plus the custom data type.
// The log shows both files' names in the order given, then the raw data.
TEST_F(GuiWindowTest, DropsOfAcceptedKindsReachTheWindow) {
    window.AcceptFileDrop(FileType{kAnyFileTypeName, "", "", ""});
    window.AcceptMacDataDrop("application/x-test");
    window.log.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/music/a.mp3"), QUrl::fromLocalFile("/music/b.wav")});
    data.setData("application/x-test", "<key>Location</key>");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // dropEvent is called directly, through the using-declaration in TestWindow, rather than
    // through a real drag.
    window.dropEvent(&drop);
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"file a.mp3", "file b.wav", "data <key>Location</key>"}));
}

}  // namespace
