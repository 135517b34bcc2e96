#pragma once
// Stands in for the modal dialogs while the object lives: message boxes are
// recorded, questions answered with a set code, and the open and save
// dialogs answer with the files queued for them (nil, as a cancel, when none
// is queued).

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/Dialogs.h"

namespace testsupport {

class ScopedDialogs {
  public:
    ScopedDialogs() {
        platform::DialogHooks& h = platform::dialogHooks();
        saved_ = h;
        h.msgBox = [this](const std::string& text) { messages.push_back(text); };
        h.question = [this](const std::string& text, int, const std::string&) {
            messages.push_back(text);
            return answer;
        };
        h.openFile = [this] {
            ++opens;
            return next(openAnswers);
        };
        h.saveFile = [this](const platform::FileType& type, const std::string& name) {
            saveTypes.push_back(type);
            saveNames.push_back(name);
            ++saves;
            return next(saveAnswers);
        };
    }
    ~ScopedDialogs() { platform::dialogHooks() = saved_; }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

    std::vector<std::string> messages;
    int answer = platform::kAnswerYes;
    std::deque<platform::FolderItem> openAnswers;
    std::deque<platform::FolderItem> saveAnswers;
    int opens = 0;
    int saves = 0;
    std::vector<platform::FileType> saveTypes;
    std::vector<std::string> saveNames;

  private:
    static platform::FolderItem next(std::deque<platform::FolderItem>& queue) {
        if (queue.empty()) return {};
        platform::FolderItem f = queue.front();
        queue.pop_front();
        return f;
    }
    platform::DialogHooks saved_;
};

}  // namespace testsupport
