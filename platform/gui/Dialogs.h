#pragma once
// Modal message boxes, the open and save dialogs, and the web browser. GUI
// thread only. Each dialog runs a nested event loop in which timers fire;
// callers guard their own re-entry.
//
// Tests replace the modal dialogs through DialogHooks: while a hook is set,
// it answers in place of the dialog.

#include <functional>
#include <string>
#include <vector>

#include "platform/files/FileType.h"
#include "platform/files/FolderItem.h"

namespace platform {

// Shows text (plain text; a line end starts a new line) and waits for OK.
void MsgBox(const std::string& text);

// While one lives, MsgBox keeps its texts here instead of showing them (the
// newest scope takes them), so that many loads say what failed in one box.
class HeldMessages {
  public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    friend void MsgBox(const std::string& text);
    HeldMessages* outer_;
    std::vector<std::string> texts_;
};

// Button codes of the question box, as the old platform numbered them.
inline constexpr int kYesNoQuestion = 36;  // Yes and No buttons, question icon
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Asks text under title; returns the code of the button pressed.
int MsgBoxQuestion(const std::string& text, int buttons, const std::string& title);

// The open dialog without a file-type filter: the chosen file, nil when the
// user cancels.
FolderItem GetOpenFolderItem();

// The save dialog for files of type (its filter and default suffix), proposing
// defaultName; it asks before replacing an existing file. The chosen file, nil
// when the user cancels.
FolderItem GetSaveFolderItem(const FileType& type, const std::string& defaultName);

// Opens an address in the user's web browser; false when none could open it.
bool ShowURL(const std::string& url);

// Stand-ins for the modal dialogs (tests). An empty hook leaves the real dialog.
struct DialogHooks {
    std::function<void(const std::string& text)> msgBox;
    std::function<int(const std::string& text, int buttons, const std::string& title)> question;
    std::function<FolderItem()> openFile;
    std::function<FolderItem(const FileType& type, const std::string& defaultName)> saveFile;
};
DialogHooks& dialogHooks();

}  // namespace platform
