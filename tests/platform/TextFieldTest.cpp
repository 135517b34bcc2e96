// The text field: its input mask, length limit and the KeyDown that may
// swallow a key.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/gui/TextField.h"
#include "platform/gui/TextMask.h"
#include "tests/support/QtTestApp.h"

using namespace platform;

namespace {

struct MaskCase {
    const char* mask;
    const char* text;
    bool admitted;
};

TEST(TextMask, EachPositionAdmitsItsKindOfCharacter) {
    // Text shorter than the mask is checked against the mask's opening positions, and text longer
    // than the mask is refused. An empty mask admits anything, and a literal such as "(" admits
    // only itself.
    const MaskCase cases[] = {
        {"###", "", true},      {"###", "1", true},     {"###", "120", true},
        {"###", "1200", false}, {"###", "1a", false},   {"###", "-1", false},
        {"C##", "-12", true},   {"C##", "+5", true},    {"C##", "7", true},
        {"C##", "-1x", false},  {"C##", "-123", false}, {"", "anything at all", true},
        {"(##)", "(1", true},   {"(##)", "1", false},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(MaskAdmits(c.mask, QString::fromUtf8(c.text)), c.admitted)
            << c.mask << " / " << c.text;
}

class TextFieldTest : public ::testing::Test, testsupport::WithQtApp {
  protected:
    // A field with no parent, under the name that KeyDown handlers are bound by.
    TextFieldTest() : field(nullptr, "txtInput") {}
    void type(int key, const QString& text) {
        // Key 0 with text stands for an ordinary typed character; sendEvent delivers the event at
        // once, so the text can be checked straight after.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&field, &e);
    }
    TextField field;
};

TEST_F(TextFieldTest, TypingKeepsToTheMaskAndTheLimit) {
    field.SetMask("C##");
    field.SetLimitText(3);
    // The mask refuses "x", and after "-12" the limit of 3 refuses "345".
    for (QChar c : QString("-1x2345")) type(0, c);
    EXPECT_EQ(field.Text(), "-12");

    field.SetText("");
    field.SetMask("");
    field.SetLimitText(2);
    for (QChar c : QString("abc")) type(0, c);
    EXPECT_EQ(field.Text(), "ab");
}

TEST_F(TextFieldTest, KeyDownSeesEveryKeyAndASwallowedKeyIsNotTyped) {
    std::vector<std::string> keys;
    field.Bind("KeyDown", KeyHandler([&](const std::string& key) {
                   keys.push_back(key);
                   // Returning true swallows the key, so of the four keys only "a" reaches the
                   // text.
                   return key == "x" || key == "\r";
               }));
    type(0, "a");
    type(0, "x");
    type(Qt::Key_Return, "\r");
    type(Qt::Key_Up, "");
    EXPECT_EQ(field.Text(), "a");
    // The Up arrow has no text of its own and is reported to KeyDown as character 30.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "x", "\r", std::string(1, char(30))}));
}

TEST_F(TextFieldTest, SelectionCoversTheGivenRange) {
    field.SetText("123");
    field.SetSelStart(0);
    field.SetSelLength(3);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 3);
    EXPECT_EQ(field.selectedText().toStdString(), "123");
}

}  // namespace
